#include "platform/sys/Module.h"

#include "platform/base/ErrorCodes.h"
#include "platform/sys/Folders.h"

#include "TempSettingsFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ModuleTest, TheProgramFileAndItsFolder)
{
    wchar_t path[1024];
    DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::wstring(path), std::filesystem::canonical("/proc/self/exe").wstring());
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), path, 1024), length);

    CString folder = GetModuleDirectory();
    EXPECT_EQ(folder.Right(1), L"/");
    EXPECT_EQ(folder + CString(std::filesystem::path(path).filename().wstring()), CString(path));
}

TEST(ModuleTest, AShortBufferIsCutAndReported)
{
    wchar_t path[6];
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, 6), 6u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wcslen(path), 5u);
    EXPECT_EQ(GetModuleHandleW(L"other.dll"), nullptr);
}

TEST(ModuleTest, TheProgramIsFoundByItsPathOrFileName)
{
    wchar_t path[1024];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, 1024), 0u);
    std::wstring full(path);
    const std::wstring fileName = full.substr(full.rfind(L'/') + 1);
    std::wstring backslashed = full;
    std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
    const HMODULE program = GetModuleHandleW(nullptr);
    for (const std::wstring& name : { full, fileName, backslashed })
        EXPECT_EQ(GetModuleHandleW(name.c_str()), program);
    for (const std::wstring& name : { std::wstring(), L"/" + fileName, L"other/" + fileName })
        EXPECT_EQ(GetModuleHandleW(name.c_str()), nullptr);
}

TEST(ModuleTest, TheArgumentsAreTheOnesThisProcessGot)
{
    const std::vector<std::string> expected = testing::internal::GetArgvs();
    const std::vector<CString>& arguments = CommandLineArguments();
    ASSERT_EQ(arguments.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(arguments[i], CString(NarrowToWide(expected[i]).c_str())) << i;
}

TEST(FoldersTest, TheSystemFoldersAreTheSettingsFolder)
{
    TempSettingsFolder settings;
    wchar_t buffer[512];
    UINT length = GetSystemDirectoryW(buffer, 512);
    EXPECT_EQ(std::wstring(buffer), std::filesystem::path(settings.settings()).wstring());
    EXPECT_EQ(length, std::wcslen(buffer));
    EXPECT_TRUE(std::filesystem::is_directory(settings.settings()));  // made, as a system folder always exists
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 3), length + 1);  // too small: the size needed

    ScopedEnv relative("XDG_CONFIG_HOME", "relative/path");  // not absolute: ignored
    ScopedEnv home("HOME", "/home/someone/");
    EXPECT_EQ(SettingsFolder(), "/home/someone/.config/Formulon");
}

// A user id the password database holds no entry for; none when every one tried has one.
std::optional<uid_t> UserIdWithoutEntry()
{
    for (uid_t id = 54321; id < 54400; ++id)
        if (!::getpwuid(id))
            return id;
    return std::nullopt;
}

// The settings folder, the home, and the profile and desktop folders as the process sees them:
// "settings|home|profile|desktop".
std::string FoldersSeen()
{
    return SettingsFolder() + "|" + HomeFolder() + "|" + SpecialFolder(CSIDL_PROFILE) + "|" + SpecialFolder(CSIDL_DESKTOP);
}

// What `ask` answers in a child process, which runs as `user` when one is given; empty when it
// could not be asked. What the child changes (its environment, its user) stays with it.
std::string AskedInAChild(std::optional<uid_t> user, const std::function<std::string()>& ask)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (user && (::setresgid(*user, *user, *user) != 0 || ::setresuid(*user, *user, *user) != 0))
            ::_exit(1);
        const std::string answer = ask();
        const bool written = ::write(pipe[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string answer;
    char chunk[512];
    for (ssize_t got; (got = ::read(pipe[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : std::string();
}

// FoldersSeen, then "|made" or "|none" as the settings folder could be made, as `user`.
std::string FoldersSeenAs(uid_t user)
{
    return AskedInAChild(user, [] { return FoldersSeen() + (EnsureSettingsFolder() ? "|made" : "|none"); });
}

// Without $HOME the home is the password database's; a relative or empty $HOME or $XDG_CONFIG_HOME
// is ignored; and where neither the environment nor the database names a home there is no settings
// folder (nor a profile or desktop), rather than one in a folder every user may write such as /tmp.
TEST(FoldersTest, TheHomeIsTheEnvironmentsOrThePasswordDatabasesAndWithoutOneNothingIsKept)
{
    TempSettingsFolder temp;
    const passwd* own = ::getpwuid(::getuid());
    ASSERT_NE(own, nullptr) << "the test's own user has no entry";
    const std::string database = own->pw_dir, home = temp.root() + "/home", config = temp.root() + "/config";
    auto seen = [](const std::string& settings, const std::string& home) {
        return settings + "|" + home + "|" + home + "|" + (home.empty() ? "" : home + "/Desktop");
    };
    const struct Case {
        const char* what;
        std::optional<std::string> home, xdgConfig;
        std::string expected; // FoldersSeen
        const char* made = nullptr; // as a user without an entry: whether the settings folder could be made
    } cases[] = {
        { "HOME set", home + "/", std::nullopt, seen(home + "/.config/Formulon", home) },
        { "HOME unset", std::nullopt, std::nullopt, seen(database + "/.config/Formulon", database) },
        { "HOME empty", "", std::nullopt, seen(database + "/.config/Formulon", database) },
        { "HOME relative", "someone", std::nullopt, seen(database + "/.config/Formulon", database) },
        { "XDG_CONFIG_HOME relative", home, "relative/config", seen(home + "/.config/Formulon", home) },
        { "XDG_CONFIG_HOME empty", home, "", seen(home + "/.config/Formulon", home) },
        { "XDG_CONFIG_HOME absolute, HOME unset", std::nullopt, config + "/", seen(config + "/Formulon", database) },
        { "no entry, HOME unset", std::nullopt, std::nullopt, seen("", ""), "none" },
        { "no entry, HOME and XDG_CONFIG_HOME relative", "home", "config", seen("", ""), "none" },
        { "no entry, HOME set", home, std::nullopt, seen(home + "/.config/Formulon", home), "made" },
        { "no entry, XDG_CONFIG_HOME absolute", std::nullopt, config, seen(config + "/Formulon", ""), "made" },
    };
    // The user without an entry may make folders in the test's folder.
    std::filesystem::permissions(temp.root(), std::filesystem::perms::all);
    const std::optional<uid_t> userWithoutEntry = ::geteuid() == 0 ? UserIdWithoutEntry() : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ScopedEnv> homeVariable, configVariable;
        c.home ? homeVariable.emplace("HOME", *c.home) : homeVariable.emplace("HOME");
        c.xdgConfig ? configVariable.emplace("XDG_CONFIG_HOME", *c.xdgConfig) : configVariable.emplace("XDG_CONFIG_HOME");
        if (!c.made) {
            EXPECT_EQ(FoldersSeen(), c.expected);
        } else if (userWithoutEntry) {
            EXPECT_EQ(FoldersSeenAs(*userWithoutEntry), c.expected + "|" + c.made);
        }
    }
    if (!userWithoutEntry)
        GTEST_SKIP() << "the rows of a user without an entry need a privileged test";
}

// Every way the settings folder can fail names the step that failed and the system's own reason, as
// an unprivileged user finds it (a user the password database does not know, when the test may
// take one): a home that does not exist or cannot be written, an XDG_CONFIG_HOME that cannot be
// written, a settings folder that cannot be written or read, a file or a link without end in its
// place, a home that is a file; and without a home, what HOME and XDG_CONFIG_HOME held, also when
// the start took them out of the environment.
TEST(FoldersTest, EachFailureOfTheSettingsFolderIsNamedWithItsStepAndTheSystemsReason)
{
    namespace fs = std::filesystem;
    TempSettingsFolder temp;
    const std::optional<uid_t> userWithoutEntry = ::geteuid() == 0 ? UserIdWithoutEntry() : std::nullopt;
    if (::geteuid() == 0 && !userWithoutEntry)
        GTEST_SKIP() << "no unprivileged user to find the failures as";
    const uid_t user = userWithoutEntry.value_or(::geteuid());
    const std::string base = temp.root();
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // A folder of the user's own with the given permissions, and a file of the user's.
    auto folder = [&](const std::string& path, fs::perms perms) {
        fs::create_directories(path);
        EXPECT_EQ(::chown(path.c_str(), user, user), 0);
        fs::permissions(path, perms);
    };
    auto file = [&](const std::string& path) {
        TempSettingsFolder::WriteAll(path, "not a folder");
        EXPECT_EQ(::chown(path.c_str(), user, user), 0);
    };
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec, writeOnly = fs::perms::owner_write | fs::perms::owner_exec;
    const std::string noHome = ", and the password database names no home for the user";
    const struct Case {
        const char* what;
        std::optional<std::string> home, xdgConfig;
        std::function<void()> make;
        std::string expected; // the failure, then "|" and why there is no settings folder
        bool needsNoEntry = false;
        bool dropAtTheStart = false;
    } cases[] = {
        { "a home of the user's own", base + "/home", std::nullopt, [&] { folder(base + "/home", fs::perms::owner_all); }, "usable|" },
        { "a home that does not exist", "/nonexistent-formulon-home", std::nullopt, [] {}, "make Permission denied|" },
        { "a home the user cannot write", base + "/read-only home", std::nullopt, [&] { folder(base + "/read-only home", readOnly); },
            "make Permission denied|" },
        { "an XDG_CONFIG_HOME the user cannot write", base + "/home", base + "/read-only config", [&] {
             folder(base + "/read-only config", readOnly);
         }, "make Permission denied|" },
        { "a settings folder the user cannot write", std::nullopt, base + "/config", [&] {
             folder(base + "/config", fs::perms::owner_all);
             folder(base + "/config/Formulon", readOnly);
         }, "write Permission denied|" },
        { "a settings folder the user cannot read", std::nullopt, base + "/config", [&] {
             folder(base + "/config", fs::perms::owner_all);
             folder(base + "/config/Formulon", writeOnly);
         }, "read Permission denied|" },
        { "a home that is a file", base + "/home file", std::nullopt, [&] { file(base + "/home file"); }, "make Not a directory|" },
        { "a file in its place", std::nullopt, base + "/config", [&] {
             folder(base + "/config", fs::perms::owner_all);
             file(base + "/config/Formulon");
         }, "make Not a directory|" },
        { "a link without end in its place", std::nullopt, base + "/config", [&] {
             folder(base + "/config", fs::perms::owner_all);
             fs::create_symlink("Formulon", base + "/config/Formulon");
         }, "make Too many levels of symbolic links|" },
        { "no entry and no HOME", std::nullopt, std::nullopt, [] {}, "make No such file or directory|HOME is not set" + noHome, true },
        { "no entry and a relative HOME", "relx", "", [] {}, "make No such file or directory|HOME (\"relx\") is not an absolute path" + noHome,
            true },
        { "no entry, HOME and XDG_CONFIG_HOME relative and taken out at the start", "relx", "rel/config", [] {},
            "make No such file or directory|HOME (\"relx\") is not an absolute path, XDG_CONFIG_HOME (\"rel/config\") is not an absolute path"
                + noHome,
            true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNoEntry && !userWithoutEntry)
            continue;
        for (const char* made : { "/home", "/config", "/read-only home", "/read-only config", "/home file" })
            if (fs::exists(fs::symlink_status(base + made))) {
                fs::permissions(base + made, fs::perms::owner_all);
                fs::remove_all(base + made);
            }
        ASSERT_NO_FATAL_FAILURE(c.make());
        std::optional<ScopedEnv> homeVariable, configVariable;
        c.home ? homeVariable.emplace("HOME", *c.home) : homeVariable.emplace("HOME");
        c.xdgConfig ? configVariable.emplace("XDG_CONFIG_HOME", *c.xdgConfig) : configVariable.emplace("XDG_CONFIG_HOME");
        EXPECT_EQ(AskedInAChild(userWithoutEntry, [&] {
            if (c.dropAtTheStart)
                DropInvalidFolderVariables();
            const std::optional<SettingsFolderFailure> failure = CheckSettingsFolder();
            const char* step = !failure                                     ? "usable"
                : failure->step == SettingsFolderFailure::Step::Make ? "make "
                : failure->step == SettingsFolderFailure::Step::Read ? "read "
                                                                       : "write ";
            return step + (failure ? std::string(std::strerror(failure->error)) : std::string()) + "|" + NoSettingsFolderReason();
        }),
            c.expected);
    }
    for (const char* made : { "/config/Formulon", "/read-only home", "/read-only config" })
        if (fs::is_directory(base + made))
            fs::permissions(base + made, fs::perms::owner_all);
    if (!userWithoutEntry)
        GTEST_SKIP() << "the rows of a user without an entry need a privileged test";
}

// The folder variables the program ignores, which the libraries it loads would read (a relative
// XDG_CONFIG_HOME made the sound library's folder where the program ran), are taken out of the
// environment at the start; the absolute ones, and the absolute entries of the lists, stay.
TEST(FoldersTest, FolderVariablesTheProgramIgnoresAreTakenOutOfTheEnvironment)
{
    using Environment = std::vector<std::pair<const char*, std::optional<std::string>>>;
    const struct Case {
        const char* what;
        Environment given, left;
    } cases[] = {
        { "relative and empty values",
            { { "HOME", "relx" }, { "TMPDIR", "tmp" }, { "XDG_CONFIG_HOME", "" }, { "XDG_DATA_HOME", "/abs/data" },
                { "XDG_CACHE_HOME", "cache" }, { "XDG_STATE_HOME", "./state" }, { "XDG_RUNTIME_DIR", "run" },
                { "XDG_DATA_DIRS", "/usr/share:rel:/opt/share:" }, { "XDG_CONFIG_DIRS", "rel:" } },
            { { "HOME", std::nullopt }, { "TMPDIR", std::nullopt }, { "XDG_CONFIG_HOME", std::nullopt }, { "XDG_DATA_HOME", "/abs/data" },
                { "XDG_CACHE_HOME", std::nullopt }, { "XDG_STATE_HOME", std::nullopt }, { "XDG_RUNTIME_DIR", std::nullopt },
                { "XDG_DATA_DIRS", "/usr/share:/opt/share" }, { "XDG_CONFIG_DIRS", std::nullopt } } },
        { "absolute values",
            { { "HOME", "/home/someone" }, { "TMPDIR", "/tmp" }, { "XDG_CONFIG_HOME", "/c" }, { "XDG_DATA_HOME", "/d" },
                { "XDG_CACHE_HOME", "/e" }, { "XDG_STATE_HOME", "/f" }, { "XDG_RUNTIME_DIR", "/run/user/1" },
                { "XDG_DATA_DIRS", "/usr/share:/opt/share" }, { "XDG_CONFIG_DIRS", "/etc/xdg" } },
            {} },
    };
    auto text = [](const Environment& environment) {
        std::string shown;
        for (const auto& [name, value] : environment)
            shown += std::string(name) + "=" + value.value_or("(unset)") + "\n";
        return shown;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AskedInAChild(std::nullopt, [&] {
            for (const auto& [name, value] : c.given)
                ::setenv(name, value->c_str(), 1);
            DropInvalidFolderVariables();
            Environment left;
            for (const auto& [name, value] : c.given) {
                const char* now = std::getenv(name);
                left.emplace_back(name, now ? std::optional<std::string>(now) : std::nullopt);
            }
            return text(left);
        }),
            text(c.left.empty() ? c.given : c.left));
    }
}

TEST(FoldersTest, SpecialFoldersAreTheUsersOwn)
{
    TempSettingsFolder temp;
    std::string home = temp.root() + "/home";
    ScopedEnv homeVariable("HOME", home + "/");
    ScopedEnv data("XDG_DATA_HOME", temp.root() + "/data");
    ScopedEnv cache("XDG_CACHE_HOME", "cache");  // relative: the default stands
    TempSettingsFolder::WriteAll(temp.root() + "/user-dirs.dirs",
                                 "# written by the desktop\n"
                                 "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                 "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
                                 "XDG_MUSIC_DIR=\"/srv/music/\"\r\n"
                                 "XDG_PICTURES_DIR=\"relative\"\n"  // neither $HOME nor absolute: ignored
                                 "  XDG_VIDEOS_DIR=\"$HOME/Videos\"\n"
                                 "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"  // the last one counts
                                 "XDG_TEMPLATES_DIR=\"$HOMEWORK\"\n");
    const std::pair<int, std::string> cases[] = {
        { CSIDL_DESKTOP, home + "/Schreibtisch" },
        { CSIDL_DESKTOPDIRECTORY, home + "/Schreibtisch" },
        { CSIDL_PERSONAL, home + "/My \"Docs\"" },
        { CSIDL_MYMUSIC, "/srv/music" },
        { CSIDL_MYPICTURES, home },
        { CSIDL_MYVIDEO, home + "/Filme" },
        { CSIDL_TEMPLATES, home },
        { CSIDL_APPDATA, temp.root() },
        { CSIDL_LOCAL_APPDATA, temp.root() + "/data" },
        { CSIDL_INTERNET_CACHE, home + "/.cache" },
        { CSIDL_FAVORITES, temp.root() + "/data/Favorites" },
        { CSIDL_PROGRAMS, temp.root() + "/data/applications" },
        { CSIDL_PROGRAM_FILES, home + "/.local/lib" },
        { CSIDL_PROFILE, home },
        { CSIDL_SYSTEM, temp.settings() },
        { CSIDL_PERSONAL | CSIDL_FLAG_CREATE, home + "/My \"Docs\"" },
    };
    for (auto [csidl, expected] : cases) EXPECT_EQ(SpecialFolder(csidl), expected) << csidl;
    EXPECT_EQ(SpecialFolder(0x0023), "");  // the folder shared by all users has no counterpart

    // The folder is made on request; a missing one is not answered otherwise.
    wchar_t path[MAX_PATH] = L"untouched";
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, FALSE));
    EXPECT_STREQ(path, L"untouched");
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, TRUE));
    EXPECT_EQ(std::wstring(path), NarrowToWide(home + "/Schreibtisch"));
    EXPECT_TRUE(std::filesystem::is_directory(home + "/Schreibtisch"));
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_FAVORITES | CSIDL_FLAG_CREATE, FALSE));
    EXPECT_TRUE(std::filesystem::is_directory(temp.root() + "/data/Favorites"));
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x0023, TRUE));

    ScopedEnv longHome("HOME", "/" + std::string(MAX_PATH, 'h'));
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROFILE, TRUE));  // does not fit
}

TEST(FoldersTest, TemporaryFileNamesAreNewAndCreatedWhenChosen)
{
    TempSettingsFolder scratch;
    std::wstring folder = std::filesystem::path(scratch.root()).wstring();
    wchar_t first[MAX_PATH], second[MAX_PATH];
    UINT a = GetTempFileNameW(folder.c_str(), L"version", 0, first);
    UINT b = GetTempFileNameW((folder + L"/").c_str(), L"version", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(std::filesystem::path(first).filename().wstring().substr(0, 3), L"ver");
    EXPECT_EQ(std::filesystem::path(first).extension(), ".tmp");

    wchar_t named[MAX_PATH];
    EXPECT_EQ(GetTempFileNameW(folder.c_str(), L"ab", 0x1F, named), 0x1Fu);
    EXPECT_EQ(std::wstring(named), folder + L"/ab001F.tmp");
    EXPECT_FALSE(std::filesystem::exists(named));  // a given number creates nothing

    EXPECT_EQ(GetTempFileNameW((folder + L"/missing").c_str(), L"x", 0, named), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
