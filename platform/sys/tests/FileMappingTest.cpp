/*
 * Tests a Windows-style named shared-memory API: CreateFileMappingW, OpenFileMappingW,
 * MapViewOfFile, UnmapViewOfFile and CloseHandle, plus the helpers IsViewOfFileWhole,
 * CopyIntoView, CopyOutOfView and SharedObjectPathOf. The tests cover how long a named block
 * lives, which error each bad request sets, and how forked processes share a block under a named
 * mutex. They also check that a block whose POSIX object others can open is refused, and how a
 * view behaves when its object is shrunk. Each test makes its names unique per process with
 * UniqueName, and waits for forked children through ChildSucceeded.
 */
#include "platform/sys/FileMapping.h"

#include "platform/base/CString.h"
#include "platform/base/ErrorCodes.h"
#include "platform/base/tests/WaitUntil.h"
#include "platform/sys/Mutex.h"
#include "HostileConditions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>

namespace {

// Appending the process id keeps concurrent test runs from meeting each other's blocks; for
// example, stem L"shrunk" in process 4711 gives L"shrunk4711".
std::wstring UniqueName(const wchar_t* stem) { return stem + std::to_wstring(::getpid()); }

// Waits for a child within the tests' wait limit; kills it and reports failure after that.
bool ChildSucceeded(pid_t child)
{
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, and returns the child's pid once
    // it has been reaped, so the poll ends only when the child has exited.
    if (!WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        // The child is killed and then reaped with a blocking wait, so no zombie is left behind
        // for the later tests.
        return false;
    }
    // Death by a signal, or any nonzero exit status, counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileMapping, ANameIsOneBlockUntilItsLastHandleAndViewGo)
{
    std::wstring name = UniqueName(L"Local\\mapping test ");
    // Before anything is created, the name resolves to nothing.
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // INVALID_HANDLE_VALUE asks for a block backed by no file; the size is 0 high and 512 low, so
    // 512 bytes.
    HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, name.c_str());
    ASSERT_NE(first, nullptr);
    // ERROR_SUCCESS marks a newly made block, as opposed to the ERROR_ALREADY_EXISTS expected
    // below.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // A length of 0 maps the whole block.
    auto* written = static_cast<wchar_t*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written[0], L'\0');  // a new block is zeroed
    std::wcscpy(written, L"1 + 1 = 2");

    // Asking for a bigger block of the same name opens the existing one at its own size.
    HANDLE second = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The block keeps its 512 bytes, so a 4096-byte view reaches past its end and is refused.
    EXPECT_EQ(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 4096), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE reader = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(reader, nullptr);
    auto* read = static_cast<const wchar_t*>(MapViewOfFile(reader, FILE_MAP_READ, 0, 0, 512));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, L"1 + 1 = 2");
    EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0), nullptr);  // opened for reading only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // A view keeps the block alive after every handle is closed...
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(reader));
    // Closing the same handle a second time fails.
    EXPECT_FALSE(CloseHandle(reader));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The name still resolves while the two views remain.
    HANDLE again = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_TRUE(UnmapViewOfFile(written));
    // Unmapping `written` leaves the separate `read` view intact.
    EXPECT_STREQ(read, L"1 + 1 = 2");
    EXPECT_TRUE(UnmapViewOfFile(read));
    EXPECT_FALSE(UnmapViewOfFile(read));

    // ...and once the last one goes, the name makes a fresh block.
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    HANDLE fresh = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, name.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* zeroed = static_cast<const wchar_t*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(zeroed[0], L'\0');
    EXPECT_TRUE(UnmapViewOfFile(zeroed));
    EXPECT_TRUE(CloseHandle(fresh));
}

TEST(FileMapping, ABlockLeftByAProcessThatEndedWithoutClosingItIsGone)
{
    std::wstring name = UniqueName(L"left behind ");
    // A process writes into the block and ends without unmapping or closing it.
    auto leaveBehind = [&] {
        // The child writes "stale" and leaves with _exit, so its view and handle are released only
        // by the process ending.
        pid_t child = ::fork();
        if (child == 0) {
            HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, name.c_str());
            auto* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
            if (view) std::strcpy(view, "stale");
            ::_exit(view ? 0 : 1);
        }
        // Checking child > 0 keeps a failed fork (-1) from being passed to waitpid.
        return child > 0 && ChildSucceeded(child);
    };

    ASSERT_TRUE(leaveBehind());
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // In the second round a new block of the same name must report ERROR_SUCCESS and start zeroed,
    // not reopen the child's "stale" block.
    ASSERT_TRUE(leaveBehind());
    HANDLE fresh = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, name.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* view = static_cast<const char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], '\0');
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(fresh));
}

TEST(FileMapping, NamesThatLookAlikeAreDifferentBlocks)
{
    std::wstring base = UniqueName(L"look-alike ");
    const std::wstring names[] = { base + L"a/b", base + L"a_b", base + L"a\\b", base + L"a\u00e9b",
                                   base + std::wstring(200, L'x') + L"1", base + std::wstring(200, L'x') + L"2" };
    std::vector<HANDLE> handles;
    for (const std::wstring& name : names) {
        // If two of these names reached the same object, the later one would report
        // ERROR_ALREADY_EXISTS instead of ERROR_SUCCESS.
        handles.push_back(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str()));
        ASSERT_NE(handles.back(), nullptr) << WideToUtf8(name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << WideToUtf8(name);
    }
    for (HANDLE handle : handles) EXPECT_TRUE(CloseHandle(handle));
}

TEST(FileMapping, BadRequestsFailWithTheirErrors)
{
    std::wstring name = UniqueName(L"bad requests ");
    // The block is two granules long, so views can start at the granule boundary and run past the
    // end.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2 * kFileMappingGranularity,
                                        name.c_str());
    ASSERT_NE(mapping, nullptr);
    // A null name gives an unnamed read-only block for the write-access case.
    HANDLE readOnly = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 64, nullptr);
    ASSERT_NE(readOnly, nullptr);
    auto notAHandle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(12345));

    struct Case {
        const char* what;
        // The lambdas capture nothing, so each one converts to this function pointer and receives
        // the handles and the name as arguments.
        HANDLE (*call)(HANDLE mapping, HANDLE readOnly, HANDLE other, const wchar_t* name);
        LONG error;
    };
    const Case cases[] = {
        { "a real file", [](HANDLE, HANDLE, HANDLE other, const wchar_t* n) {
              return CreateFileMappingW(other, nullptr, PAGE_READWRITE, 0, 64, n); }, ERROR_INVALID_HANDLE },
        { "no size", [](HANDLE, HANDLE, HANDLE, const wchar_t* n) {
              return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, n); }, ERROR_INVALID_PARAMETER },
        { "an unknown protection", [](HANDLE, HANDLE, HANDLE, const wchar_t* n) {
              return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, 0x40, 0, 64, n); }, ERROR_INVALID_PARAMETER },
        { "opening without a name", [](HANDLE, HANDLE, HANDLE, const wchar_t*) {
              return OpenFileMappingW(FILE_MAP_READ, FALSE, L""); }, ERROR_INVALID_PARAMETER },
        { "a view of no mapping", [](HANDLE, HANDLE, HANDLE other, const wchar_t*) {
              return static_cast<HANDLE>(MapViewOfFile(other, FILE_MAP_READ, 0, 0, 0)); }, ERROR_INVALID_HANDLE },
        { "a view off the boundary", [](HANDLE m, HANDLE, HANDLE, const wchar_t*) {
              // An offset of 4096 that is not a multiple of kFileMappingGranularity is expected to
              // fail with ERROR_MAPPED_ALIGNMENT.
              return static_cast<HANDLE>(MapViewOfFile(m, FILE_MAP_READ, 0, 4096, 0)); }, ERROR_MAPPED_ALIGNMENT },
        { "a view past the end", [](HANDLE m, HANDLE, HANDLE, const wchar_t*) {
              // Starting one granule in with a length of one granule plus one, the view would end
              // one byte past the block.
              return static_cast<HANDLE>(MapViewOfFile(m, FILE_MAP_READ, 0, kFileMappingGranularity, kFileMappingGranularity + 1)); },
          ERROR_ACCESS_DENIED },
        { "a view starting at the end", [](HANDLE m, HANDLE, HANDLE, const wchar_t*) {
              // An offset equal to the block's size leaves nothing to map, even with a length of
              // 0.
              return static_cast<HANDLE>(MapViewOfFile(m, FILE_MAP_READ, 0, 2 * kFileMappingGranularity, 0)); },
          ERROR_ACCESS_DENIED },
        { "writing a read-only mapping", [](HANDLE, HANDLE r, HANDLE, const wchar_t*) {
              return static_cast<HANDLE>(MapViewOfFile(r, FILE_MAP_WRITE, 0, 0, 0)); }, ERROR_ACCESS_DENIED },
    };
    for (const Case& c : cases) {
        // Clearing the error first means a value left by an earlier case cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(c.call(mapping, readOnly, notAHandle, name.c_str()), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.what;
    }

    // The second granule maps on its own; a private copy leaves the block alone.
    auto* second = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, kFileMappingGranularity, 0));
    ASSERT_NE(second, nullptr);
    second[0] = 'w';
    // FILE_MAP_COPY gives a copy-on-write view: it first sees the shared 'w', but its own write of
    // 'c' must not reach the shared view.
    auto* copy = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_COPY, 0, kFileMappingGranularity, 16));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], 'w');
    copy[0] = 'c';
    EXPECT_EQ(second[0], 'w');
    EXPECT_TRUE(UnmapViewOfFile(copy));
    EXPECT_TRUE(UnmapViewOfFile(second));
    EXPECT_TRUE(CloseHandle(readOnly));
    EXPECT_TRUE(CloseHandle(mapping));
}

TEST(FileMapping, TwoProcessesCountUpTogetherUnderTheNamedMutex)
{
    std::wstring name = UniqueName(L"shared counter ");
    std::wstring mutexName = UniqueName(L"shared counter guard ");
    constexpr int kRounds = 3000;
    // The block holds exactly one long, the counter that both processes increment.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(long), name.c_str());
    ASSERT_NE(mapping, nullptr);

    // Reads, yields and writes back: without the mutex the two processes would lose updates.
    auto countUp = [&](volatile long* counter) {
        // Each process opens the mutex by name itself, so both contend on the same named object.
        CMutex guard(FALSE, mutexName.c_str());
        for (int round = 0; round < kRounds; ++round) {
            // A lock that is not granted within kWaitLimitMs fails the run instead of hanging it.
            if (!guard.Lock(kWaitLimitMs)) return false;
            long seen = *counter;
            ::sched_yield();
            *counter = seen + 1;
            guard.Unlock();
        }
        return true;
    };

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reaches the block through its name rather than through the parent's handle.
        HANDLE own = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
        auto* counter = own ? static_cast<volatile long*>(MapViewOfFile(own, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
        ::_exit(counter && countUp(counter) ? 0 : 1);
    }
    auto* counter = static_cast<volatile long*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(countUp(counter));
    EXPECT_TRUE(ChildSucceeded(child));
    // Two processes each adding kRounds = 3000 must give exactly 6000; any lost update leaves the
    // count lower.
    EXPECT_EQ(*counter, 2 * kRounds);
    // The const_cast drops only the volatile qualifier, to pass the pointer to UnmapViewOfFile.
    EXPECT_TRUE(UnmapViewOfFile(const_cast<long*>(counter)));
    EXPECT_TRUE(CloseHandle(mapping));
}

// Where the block of that name lives, learnt by making it once (it goes with its last handle).
std::string ObjectNameOf(const std::wstring& name)
{
    HANDLE probe = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, name.c_str());
    std::string path = SharedObjectPathOf(name);
    CloseHandle(probe);
    // This turns a path under /dev/shm into the name that shm_open takes; for example,
    // "/dev/shm/x" becomes "/x". An empty path comes back unchanged, which the caller asserts
    // against.
    return path.empty() ? path : path.substr(std::strlen("/dev/shm"));
}

TEST(FileMapping, AnObjectOthersCanOpenIsNeverAdopted)
{
    const std::wstring name = UniqueName(L"squatted");
    const std::string object = ObjectNameOf(name);
    ASSERT_FALSE(object.empty());

    // This user's own object, but one that every user may read and write.
    int open = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(open, 0);
    ::fchmod(open, 0666);
    ::ftruncate(open, 512);
    ::flock(open, LOCK_SH);  // in use, so it is not taken for one left behind
    // Both creating and opening the name must refuse an object that other users may read and
    // write.
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ::close(open);
    ::shm_unlink(object.c_str());

    // Another user's object of the name, made before this user's program started.
    auto squatted = RunAsNobody([&] {
        int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        return fd >= 0 && ::ftruncate(fd, 512) == 0;
    });
    if (!squatted) GTEST_SKIP() << "needs to run as root to act as a second user";
    ASSERT_TRUE(*squatted);
    // The test reopens the other user's object and holds a shared lock on it, so the object counts
    // as in use rather than left behind.
    int theirs = ::shm_open(object.c_str(), O_RDWR, 0);
    ASSERT_GE(theirs, 0);
    ::flock(theirs, LOCK_SH);
    // The block is refused because its object belongs to another user, even though its mode lets
    // only that user in.
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ::close(theirs);
    ::shm_unlink(object.c_str());
}

TEST(FileMapping, AViewTellsWhenItsObjectWasShrunk)
{
    const std::wstring name = UniqueName(L"shrunk");
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 512, name.c_str());
    ASSERT_NE(mapping, nullptr);
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(IsViewOfFileWhole(view));

    // The backing object is opened through its own path as a separate descriptor, so it can be
    // truncated beneath the view.
    int other = ::open(SharedObjectPathOf(name).c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::ftruncate(other, 0), 0);
    EXPECT_FALSE(IsViewOfFileWhole(view));
    // The kernel's copies meet the missing page as an error, where touching it would raise SIGBUS.
    char bytes[8] = "6*7=42";
    // The copy reports the missing page as ERROR_INVALID_ADDRESS instead of faulting.
    EXPECT_FALSE(CopyIntoView(view, bytes, sizeof bytes));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    EXPECT_FALSE(CopyOutOfView(bytes, view, sizeof bytes));
    // Growing the object back to 512 bytes makes every page of the view present again.
    ASSERT_EQ(::ftruncate(other, 512), 0);
    EXPECT_TRUE(IsViewOfFileWhole(view));
    ASSERT_TRUE(CopyIntoView(view, bytes, sizeof bytes));
    char back[8] = {};
    ASSERT_TRUE(CopyOutOfView(back, view, sizeof back));
    EXPECT_STREQ(back, "6*7=42");
    ::close(other);

    // A pointer one byte past a view's start is not recognised as a view.
    EXPECT_FALSE(IsViewOfFileWhole(static_cast<char*>(view) + 1));  // not a view's start
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(mapping));
}

} // namespace
