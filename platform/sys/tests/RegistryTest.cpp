/*
 * Tests a file-backed implementation of Win32-style registry calls, in which keys and values set
 * through RegCreateKeyExW, RegSetValueExW and related calls end up in a text file inside a
 * temporary settings folder. The fixture owns that folder and wraps the raw byte-buffer calls for
 * text and DWORD values. Some tests give the parser text directly. Others rewrite or damage the
 * file behind the API's back, fork readers and writers so that results must come through the file,
 * and use size limits, small tmpfs mounts, links and kills at a rename to check that a failed or
 * interrupted write leaves the file as it was.
 */
#include "platform/sys/Registry.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/RegistryTree.h"

#include "HostileConditions.h"
#include "TempSettingsFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every TEST_F builds its own fixture object, so each test gets its own folder member; the tests
// read, rewrite and damage the file at File() directly to act as another program would.
class RegistryTest : public ::testing::Test {
protected:
    TempSettingsFolder folder;

    // File() is the path the tests check after each call: registry.txt in the folder's settings
    // path, plus ".damaged" and ".damaged-1" beside it for copies kept aside.
    std::string File() const { return folder.settings() + "/registry.txt"; }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot return a value; on
    // failure the test is marked failed and the still-null key is returned. The disposition is
    // thrown away; the test on disposition calls RegCreateKeyExW itself.
    HKEY Create(HKEY root, const wchar_t* path)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        return key;
    }

    // The byte count includes the terminating NUL, so "abcdef" is passed as 7 * sizeof(wchar_t)
    // bytes, the same figure BufferSizesFollowTheQueryRules expects back.
    static LSTATUS SetText(HKEY key, const wchar_t* name, const std::wstring& text)
    {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static LSTATUS SetNumber(HKEY key, const wchar_t* name, DWORD number)
    {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    // Returns "<missing>" on any failed query, including ERROR_MORE_DATA for text longer than the
    // 512-character buffer, so a wrong result shows up as a mismatch in the caller's EXPECT. The
    // buffer is zeroed, so returned text is always NUL-terminated even if the stored bytes are
    // not.
    static std::wstring GetText(HKEY key, const wchar_t* name)
    {
        wchar_t buffer[512] = {};
        DWORD size = sizeof buffer, type = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
            return L"<missing>";
        EXPECT_EQ(type, REG_SZ);
        return buffer;
    }
    // On failure the EXPECTs record the error and 0 is returned, so the caller's comparison fails
    // as well.
    static DWORD GetNumber(HKEY key, const wchar_t* name)
    {
        DWORD number = 0, size = sizeof number, type = 0;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, REG_DWORD);
        return number;
    }
};

// A file written by hand may list keys out of order, name a key twice and a value twice (in
// another case): the subkeys come out in order, and a value named again replaces the earlier one
// in its place.
TEST(RegistryText, KeysComeInOrderAndAValueNamedAgainReplacesTheFirst)
{
    // ParseRegistryText takes both root trees, and each section header goes into the tree its root
    // names. The "software" spelling merges into "Software", which keeps its first spelling, so
    // the user tree ends with a single subkey.
    RegistryKey user, classes;
    user.name = L"HKEY_CURRENT_USER";
    classes.name = L"HKEY_CLASSES_ROOT";
    ASSERT_TRUE(ParseRegistryText(L"[HKEY_CURRENT_USER\\Software\\c]\n\"x\"=dword:00000001\n\"y\"=\"one\"\n"
                                  L"[HKEY_CURRENT_USER\\Software\\B]\n[HKEY_CURRENT_USER\\software\\a]\n"
                                  L"[HKEY_CURRENT_USER\\Software\\C]\n\"X\"=dword:00000002\n\"z\"=\"three\"\n",
                                  user, classes));
    ASSERT_EQ(user.subkeys.size(), 1u);
    const RegistryKey& software = *user.subkeys[0];
    EXPECT_EQ(software.name, L"Software");
    std::vector<std::wstring> subkeys;
    for (const auto& key : software.subkeys)
        subkeys.push_back(key->name);
    // Subkeys sort without regard to case, giving a, B, c. "c" and "C" are one key that keeps the
    // spelling it was first given.
    EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"a", L"B", L"c"}));
    const RegistryKey& c = *software.subkeys[2];
    std::vector<std::wstring> values;
    for (const RegistryValue& value : c.values)
        values.push_back(value.name);
    // "x" is followed by "X" in the second section of the same key. The value stays first but
    // takes the later spelling, and its data becomes 00000002.
    EXPECT_EQ(values, (std::vector<std::wstring>{L"X", L"y", L"z"}));
    // A dword is four bytes with the low byte first, so 00000002 leaves 2 in data[0].
    ASSERT_EQ(c.values[0].data.size(), 4u);
    EXPECT_EQ(c.values[0].data[0], 2);

    // Read into trees that hold them already, known keys and values are found again.
    ASSERT_TRUE(ParseRegistryText(L"[HKEY_CURRENT_USER\\Software\\B]\n[HKEY_CURRENT_USER\\Software\\C]\n\"x\"=dword:00000002\n",
                                  user, classes));
    // software and c are still references into the first parse, so the second parse must add into
    // the existing nodes rather than replace them. B and C are found again, leaving three subkeys
    // and three values.
    EXPECT_EQ(software.subkeys.size(), 3u);
    EXPECT_EQ(c.values.size(), 3u);
    // Here parsing "x" after "X" renames the value to the newest spelling again, without adding a
    // fourth value.
    EXPECT_EQ(c.values[0].name, L"x");
}

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveTheFileAndComeBackInAnotherProcess)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon\\FLN");
    const BYTE blob[] = { 0x2c, 0x00, 0xff, 0x0a };
    // The text holds a newline, quotes, a backslash and two non-ASCII characters, each of which
    // the file format has to carry through and give back exactly.
    std::wstring tricky = L"line 1\nline \"2\" \\ end \x00e9\x4e2d";
    EXPECT_EQ(SetText(key, L"Name", tricky), ERROR_SUCCESS);
    EXPECT_EQ(SetNumber(key, L"Stellen", 0xDEADBEEF), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"WP", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // A null name sets the key's default value, which the child reads back under the empty name
    // L"".
    EXPECT_EQ(SetText(key, nullptr, L"default"), ERROR_SUCCESS);
    // Empty binary data with a null pointer and size 0 is accepted; the child expects a size of 0
    // back.
    EXPECT_EQ(RegSetValueExW(key, L"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);

    // A child process starts with no cached state: what it reads came from the file.
    pid_t child = fork();
    // The child reports only through its exit code. _exit skips atexit handlers and gtest's
    // teardown, and EXPECT failures inside the child are never seen by the parent, which is why
    // every check is folded into ok.
    if (child == 0) {
        HKEY again = nullptr;
        // Path and value names are spelled in other cases than at creation, so lookups must ignore
        // case.
        bool ok = RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\FORMULON\\fln", 0, KEY_READ, &again) == ERROR_SUCCESS;
        BYTE read[8] = {};
        DWORD size = sizeof read, type = 0;
        ok = ok && GetText(again, L"name") == tricky && GetNumber(again, L"STELLEN") == 0xDEADBEEF &&
             GetText(again, L"") == L"default";
        ok = ok && RegQueryValueExW(again, L"WP", nullptr, &type, read, &size) == ERROR_SUCCESS && type == REG_BINARY &&
             size == 4 && std::memcmp(read, blob, 4) == 0;
        size = sizeof read;
        ok = ok && RegQueryValueExW(again, L"Empty", nullptr, &type, read, &size) == ERROR_SUCCESS && size == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The header keeps the spelling used at creation, not the one the child opened it with.
    EXPECT_NE(TempSettingsFolder::ReadAll(File()).find("[HKEY_CURRENT_USER\\Software\\Formulon\\FLN]"),
              std::string::npos);
}

TEST_F(RegistryTest, OpeningAndQueryingWhatIsMissingReportsFileNotFound)
{
    // Starts as a non-null handle so the test can see that a failed open writes nullptr back.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A null name means the default value, which was never set on this key.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, L"Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(key, L"Absent"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // The HKEY_LOCAL_MACHINE tree exposes no Software key; other tests show that writes under it
    // are refused with ERROR_ACCESS_DENIED.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, CreateReportsWhetherTheKeyIsNewAndAcceptsEmptySteps)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The doubled and trailing backslashes make empty path steps, which are skipped, so this
    // creates .htm\shell, and the differently cased path below opens that same key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L".htm\\\\shell\\", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L".HTM\\Shell", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    // The two trees are apart.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L".htm", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, BufferSizesFollowTheQueryRules)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    ASSERT_EQ(SetText(key, L"Text", L"abcdef"), ERROR_SUCCESS);
    // Six characters plus the terminator.
    const DWORD needed = 7 * sizeof(wchar_t);

    DWORD size = 0, type = 0;
    // With a null data pointer the query reports the needed size and the type and copies nothing.
    EXPECT_EQ(RegQueryValueExW(key, L"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(type, REG_SZ);

    // The buffer holds three characters, too few for seven: the call fails with ERROR_MORE_DATA,
    // reports the full size, and leaves the buffer untouched.
    wchar_t small[3] = { L'x', L'x', L'x' };
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, L"Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(small[0], L'x');

    BYTE data[4];
    // A data pointer without a size pointer is refused, since the call would not know how much it
    // may write.
    EXPECT_EQ(RegQueryValueExW(key, L"Text", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SettingValidatesData)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    WORD tooShort = 5;
    // REG_DWORD data has to be exactly four bytes; the two-byte WORD is rejected.
    EXPECT_EQ(RegSetValueExW(key, L"N", 0, REG_DWORD, reinterpret_cast<BYTE*>(&tooShort), sizeof tooShort),
              ERROR_INVALID_PARAMETER);
    // A non-zero size with no data pointer is rejected.
    EXPECT_EQ(RegSetValueExW(key, L"N", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    // Text without its terminator, or with text after an inner NUL, keeps what comes before.
    const wchar_t raw[] = { L'a', L'b', L'\0', L'c' };
    // raw is four characters with a NUL at index 2; only the "ab" before the NUL is stored.
    EXPECT_EQ(RegSetValueExW(key, L"T", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), sizeof raw), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, L"T"), L"ab");
    // Two characters and no terminator: the value is still stored as "ab".
    EXPECT_EQ(RegSetValueExW(key, L"U", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), 2 * sizeof(wchar_t)),
              ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, L"U"), L"ab");
    // Changing a value's type in place.
    EXPECT_EQ(SetNumber(key, L"T", 7), ERROR_SUCCESS);
    // Setting the same name as REG_DWORD replaced the text value, and the lowercase name still
    // finds it.
    EXPECT_EQ(GetNumber(key, L"t"), 7u);
    RegCloseKey(key);
    // Writes are refused under HKEY_LOCAL_MACHINE, even straight into its root.
    EXPECT_EQ(SetNumber(HKEY_LOCAL_MACHINE, L"X", 1), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, EnumerationListsKeysAlphabeticallyAndValuesInOrderSet)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    // Subkeys are created in non-alphabetical order, so the sorted listing below must come from
    // the registry and not from insertion order.
    for (const wchar_t* name : { L"zeta", L"Alpha", L"mid" }) RegCloseKey(Create(key, name));
    SetNumber(key, L"second", 2);
    SetText(key, L"first", L"1");
    // Reuses the first value's slot and keeps its lowercase spelling, as the enumeration below
    // expects.
    SetNumber(key, L"SECOND", 22);  // an existing value keeps its place

    std::vector<std::wstring> keys;
    wchar_t name[64];
    for (DWORD i = 0;; ++i) {
        DWORD size = 64;
        LSTATUS status = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        // The returned size counts characters without the terminator, so for "Alpha" it is 5.
        EXPECT_EQ(size, std::wcslen(name));
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::wstring> { L"Alpha", L"mid", L"zeta" }));

    // Three characters cannot hold "Alpha" and its terminator.
    DWORD size = 3;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    std::vector<std::wstring> values;
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = 64, type = 0;
        LSTATUS status = RegEnumValueW(key, i, name, &nameSize, nullptr, &type, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        values.push_back(name);
    }
    // Values come back in the order they were first set, not sorted: "second" was set before
    // "first".
    EXPECT_EQ(values, (std::vector<std::wstring> { L"second", L"first" }));
    EXPECT_EQ(GetNumber(key, L"second"), 22u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingKeysAndHandleLifetimes)
{
    HKEY parent = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    HKEY child = Create(parent, L"Child\\Grandchild");
    // A key that still has subkeys cannot be deleted.
    EXPECT_EQ(RegDeleteKeyW(parent, L"Child"), ERROR_ACCESS_DENIED);  // has a subkey
    EXPECT_EQ(RegDeleteKeyW(parent, L"Child\\Grandchild"), ERROR_SUCCESS);
    // The handle stays open after its key is deleted, but any use of it reports ERROR_KEY_DELETED
    // until it is closed.
    EXPECT_EQ(SetNumber(child, L"x", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(child, L"x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(parent, L"Child"), ERROR_SUCCESS);
    // An empty subkey name is rejected instead of deleting parent itself.
    EXPECT_EQ(RegDeleteKeyW(parent, L""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    // Closing an already closed handle fails, and so does any later use of it.
    EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetNumber(child, L"x", 1), ERROR_INVALID_HANDLE);
    // Closing a predefined root succeeds and leaves the root usable.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, AChangeMadeByAnotherWriterIsSeenAndKept)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    ASSERT_EQ(SetNumber(key, L"Mine", 1), ERROR_SUCCESS);
    // Another program rewrites the file; our next write must keep its value.
    std::string text = TempSettingsFolder::ReadAll(File());
    // The appended section repeats the header of an existing key, so whatever reads the file must
    // merge it into that key and not reject it as a duplicate.
    text += "[HKEY_CURRENT_USER\\Software\\Formulon]\n\"Theirs\"=dword:00000002\n";
    TempSettingsFolder::WriteAll(File(), text);
    // The next write reads the other writer's value, keeps it in the file, and makes it visible
    // through the handle.
    ASSERT_EQ(SetNumber(key, L"Mine", 3), ERROR_SUCCESS);
    EXPECT_EQ(GetNumber(key, L"Theirs"), 2u);
    EXPECT_EQ(GetNumber(key, L"Mine"), 3u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Formulon"));
    // Forty values from each process give the two writers many chances to overlap.
    constexpr int kWrites = 40;
    // Returns false at the first failure, and the caller turns that into an exit code or an
    // EXPECT.
    auto writeMany = [](const wchar_t* prefix) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Formulon", 0, KEY_WRITE, &key) != ERROR_SUCCESS) return false;
        for (int i = 0; i < kWrites; ++i) {
            std::wstring name = prefix + std::to_wstring(i);
            if (SetNumber(key, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS) return false;
        }
        return RegCloseKey(key) == ERROR_SUCCESS;
    };
    pid_t child = fork();
    // The child writes at the same time as the parent below. The test passes only if no write
    // replaces the file with a copy that lacks the other process's values.
    if (child == 0) _exit(writeMany(L"child") ? 0 : 1);
    EXPECT_TRUE(writeMany(L"parent"));
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Formulon", 0, KEY_READ, &key), ERROR_SUCCESS);
    // Reopening after both exit, all eighty values must be present with their numbers.
    for (const wchar_t* prefix : { L"child", L"parent" })
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(GetNumber(key, (prefix + std::to_wstring(i)).c_str()), static_cast<DWORD>(i));
    RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedFileIsReadAsFarAsPossibleAndKeptAside)
{
    // Each line after Good is damaged in its own way: a line with no syntax, a dword that is not
    // hex, and a section under an unknown root, with a value beneath it.
    std::string damaged =
        "[HKEY_CURRENT_USER\\Software\\Formulon]\n"
        "\"Good\"=dword:00000005\n"
        "this line means nothing\n"
        "\"Bad\"=dword:xyz\n"
        "[HKEY_NOWHERE\\X]\n"
        "\"Lost\"=\"?\"\n";
    TempSettingsFolder::WriteAll(File(), damaged);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Formulon", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetNumber(key, L"Good"), 5u);
    // The unreadable value is dropped, not stored with made-up data.
    EXPECT_EQ(RegQueryValueExW(key, L"Bad", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    // The first write after a damaged read keeps the original text beside the file as ".damaged"
    // before writing the new file.
    ASSERT_EQ(SetNumber(key, L"New", 1), ERROR_SUCCESS);
    EXPECT_EQ(TempSettingsFolder::ReadAll(File() + ".damaged"), damaged);
    // A second damaged file does not replace the first copy.
    TempSettingsFolder::WriteAll(File(), damaged + "junk\n");
    // A new copy takes the next free name, ".damaged-1", so the first copy survives.
    ASSERT_EQ(SetNumber(key, L"New", 2), ERROR_SUCCESS);
    EXPECT_EQ(TempSettingsFolder::ReadAll(File() + ".damaged"), damaged);
    EXPECT_EQ(TempSettingsFolder::ReadAll(File() + ".damaged-1"), damaged + "junk\n");
    RegCloseKey(key);
}

// Lines no registry function could have written are unreadable: they are kept aside with the
// file, and never become values that cannot be reached by name or that the file would not keep.
TEST_F(RegistryTest, ValuesWithANulInANameOrTextAreDamage)
{
    using namespace std::string_literals;
    // The s-suffixed literals build std::strings that keep their embedded NUL; without the suffix,
    // concatenating them onto a std::string would stop at the NUL.
    const std::string lines[] = {
        "\"U\0cent\"=dword:00000001\n"s, // a name no caller can pass
        "\"Text\"=\"a\0b\"\n"s,          // a text the file would keep only up to the NUL
    };
    for (const std::string& line : lines) {
        const std::string damaged = "[HKEY_CURRENT_USER\\Software\\Formulon]\n\"Good\"=dword:00000005\n" + line;
        // Removing the earlier copy lets each line's copy be checked under the same ".damaged"
        // name.
        std::filesystem::remove(File() + ".damaged");
        TempSettingsFolder::WriteAll(File(), damaged);
        HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
        DWORD values = 0;
        // Counts values by enumerating until the first failure; only Good may be present.
        for (wchar_t name[64]; ; ++values) {
            DWORD size = 64;
            if (RegEnumValueW(key, values, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
        }
        // The streamed line names which case failed.
        EXPECT_EQ(values, 1u) << line;
        EXPECT_EQ(GetNumber(key, L"Good"), 5u) << line;
        ASSERT_EQ(SetNumber(key, L"New", 1), ERROR_SUCCESS) << line;
        EXPECT_EQ(TempSettingsFolder::ReadAll(File() + ".damaged"), damaged) << line;
        RegCloseKey(key);
    }
}

// A file past what a settings file may hold costs only its bounds: what lies within them is read,
// the user is told once, and the next save moves the file aside and writes a fresh one.
TEST_F(RegistryTest, AFilePastTheBoundsIsDamagedToldOnceAndMovedAside)
{
    const std::string good = "[HKEY_CURRENT_USER\\Software\\Formulon]\n\"Good\"=dword:00000005\n";
    // Three steps below the root plus kMaxKeyDepth more "k" steps puts this path past the depth
    // limit.
    std::string deepPath = "[HKEY_CURRENT_USER\\Software\\Formulon\\Deep";
    for (size_t i = 0; i < kMaxKeyDepth; ++i) deepPath += "\\k";
    std::string manyKeys;
    // The loop runs through kMaxRegistryEntries inclusive, making one key more than the limit.
    for (size_t i = 0; i <= kMaxRegistryEntries; ++i) manyKeys += "[HKEY_CURRENT_USER\\Software\\Formulon\\Many\\k" + std::to_string(i) + "]\n";
    const struct {
        const char* shape;
        std::string text;
        bool goodRead;
    } shapes[] = {
        { "a value past the longest line", good + "\"Big\"=hex:" + std::string(kMaxRegistryLineChars, '0') + "\n", true },
        { "a key past the deepest path", good + deepPath + "]\n\"Lost\"=dword:00000001\n", true },
        { "keys past the count", good + manyKeys, true },
        { "a file past the largest size", good + "\"Big\"=\"" + std::string(kMaxRegistryFileBytes, 'x') + "\"\n", false },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        std::filesystem::remove(File() + ".damaged");
        TempSettingsFolder::WriteAll(File(), shape.text);
        HKEY key = nullptr;
        const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Formulon", 0, KEY_ALL_ACCESS, &key);
        EXPECT_EQ(opened == ERROR_SUCCESS, shape.goodRead);
        if (opened == ERROR_SUCCESS) {
            EXPECT_EQ(GetNumber(key, L"Good"), 5u);
            RegCloseKey(key);
        }
        // The damage report gives the file's path once and an empty string afterwards, so the user
        // is told only once.
        EXPECT_EQ(TakeRegistryDamageReport(), File());
        EXPECT_EQ(TakeRegistryDamageReport(), "");
        key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
        ASSERT_EQ(SetNumber(key, L"New", 1), ERROR_SUCCESS);
        RegCloseKey(key);
        // The copy set aside holds the whole original file, however large.
        EXPECT_EQ(std::filesystem::file_size(File() + ".damaged"), shape.text.size());
        const std::string fresh = TempSettingsFolder::ReadAll(File());
        if (!shape.goodRead) { // nothing of the oversized file was taken
            // After an oversized file nothing of it is carried over, so the fresh file holds
            // little more than the new value.
            EXPECT_LT(fresh.size(), 4096u);
        }
        EXPECT_NE(fresh.find("\"New\"=dword:00000001"), std::string::npos);
        // Good reaches the fresh file only when it was read from within the bounds.
        EXPECT_EQ(fresh.find("\"Good\"") != std::string::npos, shape.goodRead);
        EXPECT_EQ(TakeRegistryDamageReport(), "");
    }
}

TEST_F(RegistryTest, ASettingsFolderThatCannotBeMadeFailsTheWrite)
{
    // A regular file is made and XDG_CONFIG_HOME is pointed at it, so a settings folder under it
    // cannot be created.
    std::string blocker = folder.root() + "/file";
    TempSettingsFolder::WriteAll(blocker, "x");
    ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    HKEY key = nullptr;
    // The system's own reason: a file stands where a folder of the path should be.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_PATH_NOT_FOUND);
    // A failed create leaves the handle null.
    EXPECT_EQ(key, nullptr);
    // The failed create left no key behind.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AFailedWriteChangesNothing)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    ASSERT_EQ(SetNumber(key, L"Before", 1), ERROR_SUCCESS);
    std::string before = TempSettingsFolder::ReadAll(File());

    // A file-size limit makes every write of the new file fail, whoever runs the test.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process when a write passes the size limit. Ignoring
    // it turns that into a failed write, which the registry must handle.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Sixteen bytes is lower than the registry file already written, so writing the new file is
    // cut short.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The limit and the handler are restored right after this call, before any EXPECT, so later
    // file writes in the test are not cut short.
    LSTATUS status = SetNumber(key, L"After", 2);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    // Failed writes are reported as ERROR_CANTWRITE, and the new value is not kept in memory
    // either.
    EXPECT_EQ(status, ERROR_CANTWRITE);
    EXPECT_EQ(RegQueryValueExW(key, L"After", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetNumber(key, L"Before"), 1u);
    EXPECT_EQ(TempSettingsFolder::ReadAll(File()), before);
    // Only the file and the folder's lock file are there: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.settings()), {}), 2);
    // The two entries counted above are the registry file and this lock file.
    EXPECT_TRUE(std::filesystem::exists(folder.settings() + "/" + FolderWriteLock::kLockFileName));
    RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedFileIsLeftAloneWhenItsCopyCannotBeKept)
{
    std::filesystem::create_directories(folder.settings());
    // A 64k tmpfs over the settings folder makes disk space something the test can set.
    ScopedTmpfs disk(folder.settings(), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // Unreadable lines fill most of the disk; the rewritten registry would still fit, its copy not.
    std::string damaged = "[HKEY_CURRENT_USER\\Software\\Formulon]\n\"Good\"=dword:00000005\n";
    while (damaged.size() < 24 * 1024) damaged += "an unreadable line kept for the user\n";
    TempSettingsFolder::WriteAll(File(), damaged);
    // The damaged file at about 24k and this 32k filler use about 56k of 64k. The small rewritten
    // registry fits in what is left, but a 24k copy of the damaged file does not.
    TempSettingsFolder::WriteAll(folder.settings() + "/filler", std::string(32 * 1024, 'f'));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Formulon", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Because the damaged text cannot be kept aside, the write is refused rather than losing the
    // text.
    EXPECT_EQ(SetNumber(key, L"New", 1), ERROR_CANTWRITE);
    EXPECT_TRUE(TempSettingsFolder::ReadAll(File()) == damaged);
    EXPECT_EQ(RegQueryValueExW(key, L"New", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetNumber(key, L"Good"), 5u);
    // No partial copy is left behind.
    EXPECT_FALSE(std::filesystem::exists(File() + ".damaged"));

    // With room for the copy the same write goes through and the lines are kept aside.
    std::filesystem::remove(folder.settings() + "/filler");
    // With the filler gone the same write succeeds, and the copy holds the whole damaged text.
    EXPECT_EQ(SetNumber(key, L"New", 1), ERROR_SUCCESS);
    EXPECT_TRUE(TempSettingsFolder::ReadAll(File() + ".damaged") == damaged);
    RegCloseKey(key);
}

TEST_F(RegistryTest, WritersTakeTurnsInASettingsFolderThatMayNotBeListed)
{
    // Changing owners and switching to the nobody user need root.
    if (::geteuid() != 0) GTEST_SKIP() << "handing the folder to another user needs root";
    std::filesystem::create_directories(folder.settings());
    // 0711 on the root lets other users pass through it without listing it.
    ASSERT_EQ(::chmod(folder.root().c_str(), 0711), 0);
    ASSERT_EQ(::chown(folder.settings().c_str(), kNobodyUser, kNobodyGroup), 0);
    // 0300 lets the nobody owner create and remove entries in the folder but not list it, so a
    // writer cannot depend on reading the directory.
    ASSERT_EQ(::chmod(folder.settings().c_str(), 0300), 0);

    constexpr int kWrites = 40;
    auto writer = [](const wchar_t* prefix) {
        pid_t child = fork();
        // The parent receives the child's pid and returns; the child never leaves this lambda
        // because it ends in _exit.
        if (child != 0) return child;
        auto written = RunAsNobody([&] {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Formulon", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                nullptr) != ERROR_SUCCESS)
                return false;
            for (int i = 0; i < kWrites; ++i)
                if (SetNumber(key, (prefix + std::to_wstring(i)).c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS)
                    return false;
            return RegCloseKey(key) == ERROR_SUCCESS;
        });
        // An empty result from RunAsNobody counts as a failed writer.
        _exit(written.value_or(false) ? 0 : 1);
    };
    // Both writers are forked before either is waited on, so they run at the same time.
    pid_t first = writer(L"first"), second = writer(L"second");
    for (pid_t child : { first, second }) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Formulon", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const wchar_t* prefix : { L"first", L"second" })
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(GetNumber(key, (prefix + std::to_wstring(i)).c_str()), static_cast<DWORD>(i));
    RegCloseKey(key);
}

TEST_F(RegistryTest, EachChangeOfAValueReachesTheFile)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    // Each of the three numbers is written; the later checks expect only the final state in the
    // file.
    for (DWORD number : { 1u, 2u, 3u }) ASSERT_EQ(SetNumber(key, L"Count", number), ERROR_SUCCESS);
    // Changing the type under another case rewrites the one existing value, which keeps the
    // spelling "Count".
    ASSERT_EQ(SetText(key, L"COUNT", L"three"), ERROR_SUCCESS);
    std::string text = TempSettingsFolder::ReadAll(File());
    EXPECT_NE(text.find("\"Count\"=\"three\"\n"), std::string::npos) << text;
    // No dword line is left in the file: the earlier numbers were replaced, not added beside the
    // text.
    EXPECT_EQ(text.find("dword"), std::string::npos) << text;
    RegCloseKey(key);
}

TEST_F(RegistryTest, SettingWhatIsThereAlreadyLeavesTheFileAlone)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    ASSERT_EQ(SetNumber(key, L"Count", 7), ERROR_SUCCESS);
    // The inode is used to spot rewrites: a rewrite produces a new inode, so an unchanged inode
    // means the file was not written again.
    auto fileIdentity = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(File().c_str(), &info), 0);
        return info.st_ino;
    };
    const ino_t written = fileIdentity();
    // Same data and type under another case: nothing changes, so nothing is written.
    ASSERT_EQ(SetNumber(key, L"COUNT", 7), ERROR_SUCCESS);
    // Opening an existing key through create does not rewrite the file either.
    HKEY again = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    EXPECT_EQ(fileIdentity(), written) << "an unchanged value or key was written again";

    // The same bytes as another type are a change.
    const DWORD seven = 7;
    // The same four bytes as REG_BINARY are a change of type, so the file is written again.
    ASSERT_EQ(RegSetValueExW(key, L"Count", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&seven), sizeof seven), ERROR_SUCCESS);
    EXPECT_NE(fileIdentity(), written);
    DWORD type = 0;
    // The second handle to the same key sees the new type.
    EXPECT_EQ(RegQueryValueExW(again, L"Count", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    RegCloseKey(again);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SetKeyValueMakesTheMissingKeysOnTheWay)
{
    const std::wstring text = L"{00000000-0000-0000-0000-000000000001}";
    const auto textSize = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    // The missing keys FlnTest.Thing and CLSID are created on the way, and the null value name
    // sets the default value.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L"FlnTest.Thing\\CLSID", nullptr, REG_SZ, text.c_str(), textSize), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"FlnTest.Thing\\CLSID", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, nullptr), text);
    const DWORD number = 5;
    // Three bytes are too few for a REG_DWORD, the same check that RegSetValueExW makes.
    EXPECT_EQ(RegSetKeyValueW(key, nullptr, L"Count", REG_DWORD, &number, 3), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(RegSetKeyValueW(key, nullptr, L"Count", REG_DWORD, &number, sizeof number), ERROR_SUCCESS);
    EXPECT_EQ(GetNumber(key, L"Count"), 5u);
    RegCloseKey(key);
    // Refused under HKEY_LOCAL_MACHINE, as with RegSetValueExW.
    EXPECT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software", L"Count", REG_DWORD, &number, sizeof number), ERROR_ACCESS_DENIED);
}

// Many values saved at once reach the file in one replacement: a kill at it leaves the old file,
// and within the batch the program already reads what it set.
TEST_F(RegistryTest, AWriteBatchReplacesTheFileOnce)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon\\FLN");
    ASSERT_EQ(SetNumber(key, L"Stellen", 1), ERROR_SUCCESS);
    const std::string before = TempSettingsFolder::ReadAll(File());
    const auto saveMany = [&] {
        // While batch is alive the twenty-one sets are held back, and Commit sends them to the
        // file.
        RegistryWriteBatch batch;
        for (DWORD i = 0; i < 20; ++i) SetNumber(key, (L"Value" + std::to_wstring(i)).c_str(), i);
        SetNumber(key, L"Stellen", 9);
        batch.Commit();
    };
    // Kills the run at the first rename, then the second, and so on, until a run finishes without
    // reaching the kill point.
    for (int killAt = 1;; ++killAt) {
        const auto run = RunKilledAtRename(killAt, saveMany);
        // An empty result means the run could not be traced, and the test is skipped.
        if (!run) GTEST_SKIP() << "a child process cannot be traced here";
        if (!run->killed) {
            // A finished run made one rename in total, so the whole batch replaced the file once.
            EXPECT_EQ(run->renames, 1);
            break;
        }
        // Each killed run must leave the file exactly as it was before the batch.
        EXPECT_EQ(TempSettingsFolder::ReadAll(File()), before) << "killed at rename " << killAt;
    }
    // These reads in the test process find what the finished run committed.
    EXPECT_EQ(GetNumber(key, L"Stellen"), 9u);
    EXPECT_EQ(GetNumber(key, L"Value19"), 19u);

    // A batch in this process shows that set values are readable at once while the file stays
    // unchanged until Commit.
    RegistryWriteBatch batch;
    ASSERT_EQ(SetNumber(key, L"Stellen", 4), ERROR_SUCCESS);
    EXPECT_EQ(GetNumber(key, L"Stellen"), 4u);
    EXPECT_EQ(TempSettingsFolder::ReadAll(File()).find("\"Stellen\"=dword:00000004"), std::string::npos);
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    EXPECT_NE(TempSettingsFolder::ReadAll(File()).find("\"Stellen\"=dword:00000004"), std::string::npos);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AReadOnlyFileRefusesChangesWithAccessDenied)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    ASSERT_EQ(SetNumber(key, L"Kept", 1), ERROR_SUCCESS);
    std::string before = TempSettingsFolder::ReadAll(File());
    // The file is made read-only; writing is then refused with ERROR_ACCESS_DENIED, and the file
    // and the cached value stay unchanged.
    ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
    EXPECT_EQ(SetNumber(key, L"Kept", 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetNumber(key, L"Kept"), 1u);
    EXPECT_EQ(TempSettingsFolder::ReadAll(File()), before);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ARegistryFileReachedThroughALinkStaysALink)
{
    std::string elsewhere = folder.root() + "/synced/registry.txt";
    TempSettingsFolder::WriteAll(elsewhere, "[HKEY_CURRENT_USER\\Software\\Formulon]\n\"Old\"=dword:00000001\n");
    std::filesystem::create_directories(folder.settings());
    // The relative target is resolved from the settings folder, giving root/synced/registry.txt.
    std::filesystem::create_symlink("../synced/registry.txt", File());
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Formulon");
    ASSERT_EQ(SetNumber(key, L"New", 2), ERROR_SUCCESS);
    RegCloseKey(key);
    // The write went through the link into its target and did not replace the link with a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    std::string text = TempSettingsFolder::ReadAll(elsewhere);
    EXPECT_NE(text.find("\"Old\"=dword:00000001"), std::string::npos);
    EXPECT_NE(text.find("\"New\"=dword:00000002"), std::string::npos);
    // The lock of the other folder went with the write: the settings folder keeps only its own.
    for (const auto& entry : std::filesystem::directory_iterator(folder.settings()))
        EXPECT_TRUE(entry.path().filename() == "registry.txt" || entry.path().filename() == FolderWriteLock::kLockFileName)
            << entry.path() << " was left";
}

// What stands in the registry file's place and cannot be read (nor waited on, nor read without
// end) is told at once, and no change writes over it; a missing file is no failure.
TEST_F(RegistryTest, AFileThatCannotBeReadIsToldAtOnceAndNeverWrittenOver)
{
    namespace fs = std::filesystem;
    // Each case puts something unreadable where the file or its folder should be; "nothing" is the
    // one case that has to succeed.
    const struct {
        const char* what;
        std::function<void()> make;
        // symlink_status is compared below, so a link is checked as a link and not as its target.
        fs::file_type left; // at the file's place, or at the folder's for a folder that is a file
    } shapes[] = {
        { "nothing", [] {}, fs::file_type::not_found },
        { "a FIFO", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); }, fs::file_type::fifo },
        { "a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", File()); }, fs::file_type::symlink },
        { "a folder", [&] { fs::create_directory(File()); }, fs::file_type::directory },
        { "a link loop", [&] { fs::create_symlink("registry.txt", File()); }, fs::file_type::symlink },
        { "a settings folder that is a file", [&] {
             // Removes the empty settings folder just created and puts an empty regular file in
             // its place.
             fs::remove(folder.settings());
             TempSettingsFolder::WriteAll(folder.settings(), "");
         }, fs::file_type::regular },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // Clears whatever the previous case left, including a FIFO, link, folder or the file
        // standing for the folder.
        fs::remove_all(folder.settings());
        fs::create_directories(folder.settings());
        // The make lambdas use ASSERT, which only returns from the lambda; this propagates the
        // fatal failure to the test.
        ASSERT_NO_FATAL_FAILURE(shape.make());
        const bool missing = shape.left == fs::file_type::not_found;
        // RegistryReadFailure gives ERROR_SUCCESS only when the file is missing. For a FIFO, a
        // link to an endless device, a folder or a link loop it reports an error without blocking.
        EXPECT_EQ(RegistryReadFailure() == ERROR_SUCCESS, missing);
        HKEY key = nullptr;
        // Creating succeeds only in the missing case; otherwise the change is refused, so nothing
        // is written over what stands there.
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Formulon", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                == ERROR_SUCCESS, missing);
        RegCloseKey(key);
        // For the folder-that-is-a-file case the folder's own path is checked, since no registry
        // file can exist under it.
        const fs::path place = shape.left == fs::file_type::regular ? folder.settings() : File();
        // Only the missing case produces a regular file; everything else keeps the type it was
        // made with.
        EXPECT_EQ(fs::symlink_status(place).type(), missing ? fs::file_type::regular : shape.left);
    }
}

} // namespace
