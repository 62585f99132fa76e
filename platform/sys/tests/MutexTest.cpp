#include "platform/sys/Mutex.h"

#include "HostileConditions.h"
#include "TempSettingsFolder.h"
#include "platform/base/tests/WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::wstring UniqueName(const wchar_t* stem) { return stem + std::to_wstring(::getpid()); }

TEST(MutexTest, TheOwnerMayLockAgainAndOthersWait)
{
    CMutex mutex;
    ASSERT_NE(mutex.m_hObject, nullptr);
    EXPECT_TRUE(mutex.Lock());
    EXPECT_TRUE(mutex.Lock(0));  // recursive
    std::atomic<int> result { -1 };
    std::thread other([&] { result = mutex.Lock(20); });
    other.join();
    EXPECT_EQ(result, FALSE);
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());  // not owned any more
    std::thread again([&] {
        result = mutex.Lock(kWaitLimitMs);
        mutex.Unlock();
    });
    again.join();
    EXPECT_EQ(result, TRUE);
}

TEST(MutexTest, ObjectsOfOneNameAreOneMutexAcrossThreadsAndProcesses)
{
    std::wstring name = UniqueName(L"Global\\test-mutex-");
    CMutex first(TRUE, name.c_str());  // initially owned
    CMutex second(FALSE, name.c_str());
    ASSERT_NE(second.m_hObject, nullptr);
    std::atomic<int> result { -1 };
    std::thread other([&] { result = second.Lock(20); });
    other.join();
    EXPECT_EQ(result, FALSE);

    // Another process cannot take it while we hold it, and can once we let go. The child says when
    // it has found the mutex held, and the parent lets go only then.
    int tried[2], go[2];
    ASSERT_EQ(::pipe(tried), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t child = fork();
    if (child == 0) {
        CMutex opened(TRUE, name.c_str());  // held elsewhere: opened without waiting, not owned
        bool notOwned = !opened.Unlock();
        CMutex theirs(FALSE, name.c_str());
        bool blocked = notOwned && !theirs.Lock(30);
        (void)::write(tried[1], "t", 1);
        char signal;
        (void)::read(go[0], &signal, 1);
        bool taken = theirs.Lock(kWaitLimitMs);
        _exit(blocked && taken ? 0 : 1);
    }
    char signal;
    ASSERT_EQ(::read(tried[0], &signal, 1), 1);
    EXPECT_TRUE(first.Unlock());
    (void)::write(go[1], "g", 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int end : { tried[0], tried[1], go[0], go[1] })
        ::close(end);
}

TEST(MutexTest, SingleLockReleasesAtTheEndOfItsScope)
{
    CMutex mutex;
    {
        CSingleLock lock(&mutex, TRUE);
        EXPECT_TRUE(lock.IsLocked());
    }
    std::atomic<int> result { -1 };
    std::thread other([&] {
        CSingleLock lock(&mutex);
        result = lock.Lock(kWaitLimitMs);
    });
    other.join();
    EXPECT_EQ(result, TRUE);
}

// Without a session's runtime folder, lock files go to a folder of the user's own that no one else
// may enter. A lock file planted there as a link is never followed; where another user's folder,
// a link or a folder open to all takes that folder's name, the lock files go to a private folder
// in the settings folder instead, so the mutex still works and nothing is made where others decide.
TEST(MutexTest, WithoutARuntimeFolderLockFilesStayInAPrivateFolder)
{
    namespace fs = std::filesystem;
    TempSettingsFolder temporary;
    ScopedEnv noRuntime("XDG_RUNTIME_DIR");
    ScopedEnv tmp("TMPDIR", temporary.root());
    const std::string folder = temporary.root() + "/formulon-" + std::to_string(::geteuid());
    const std::string own = temporary.settings() + "/locks";
    const std::wstring name = UniqueName(L"private lock ");
    const auto entries = [](const std::string& path) {
        std::error_code ignored;
        return fs::is_directory(path) ? std::distance(fs::directory_iterator(path, ignored), fs::directory_iterator()) : 0;
    };
    const auto usable = [&] {
        CMutex mutex(FALSE, name.c_str());
        return mutex.m_hObject != nullptr && mutex.Lock(0) && mutex.Unlock();
    };

    ASSERT_TRUE(usable());
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(entries(folder), 1);
    EXPECT_EQ(NamedMutexProblem(), "");

    // A lock file planted as a link is not followed.
    const std::string target = temporary.root() + "/target";
    fs::create_directory(target);
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::remove(entry.path());
        fs::create_symlink(target + "/created", entry.path());
    }
    EXPECT_EQ(CMutex(FALSE, name.c_str()).m_hObject, nullptr);
    EXPECT_FALSE(fs::exists(target + "/created"));
    fs::remove_all(folder);

    const struct {
        const char* name;
        std::function<bool()> squat;  // false: cannot be made here
    } squatters[] = {
        { "a link to another folder", [&] { fs::create_directory_symlink(target, folder); return true; } },
        { "a folder open to all", [&] { fs::create_directory(folder); fs::permissions(folder, fs::perms::all); return true; } },
        { "another user's folder", [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             return ::geteuid() == 0 && ::chown(folder.c_str(), kNobodyUser, kNobodyGroup) == 0;
         } },
    };
    for (const auto& squatter : squatters) {
        SCOPED_TRACE(squatter.name);
        fs::remove_all(own);
        if (squatter.squat()) {
            EXPECT_TRUE(usable());
            EXPECT_EQ(entries(own), 1) << "the lock file is in the settings folder";
            EXPECT_TRUE(fs::is_empty(target));
            EXPECT_EQ(NamedMutexProblem(), "");
        }
        fs::remove(folder);
    }

    // With no private folder at all, the mutex cannot be had, and the reason names both.
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all);
    fs::remove_all(own);
    TempSettingsFolder::WriteAll(own, "in the way");
    EXPECT_EQ(CMutex(FALSE, name.c_str()).m_hObject, nullptr);
    const std::string problem = NamedMutexProblem();
    EXPECT_NE(problem.find(folder + " is open to other users"), std::string::npos) << problem;
    EXPECT_NE(problem.find(own + " is not a folder"), std::string::npos) << problem;
}

} // namespace
