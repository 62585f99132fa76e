/*
 * Emulates Windows folder queries on a POSIX system. Each query reads the environment, and for
 * user directories the file user-dirs.dirs, afresh. It falls back to the home folder from $HOME or
 * the password database, and yields a UTF-8 path without trailing separator, or an empty string
 * when none can be found. SpecialFolder maps CSIDL values onto XDG base and user directories. The
 * wide-string entry points convert its result and copy it into caller buffers.
 * DropInvalidFolderVariables, run at start-up, removes relative folder variables and records them
 * so StartValue can still report them.
 */
#include "platform/sys/Folders.h"

#include "platform/base/CString.h"
#include "platform/base/ErrorCodes.h"
#include "platform/base/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string AbsoluteEnv(const char* name)
{
    // A relative or empty value counts as unset, so callers fall back instead of resolving against
    // the working folder.
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// A lone "/" is kept: "/a//" becomes "/a", "/" stays "/".
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Copies text into buffer the way the folder queries do: the length on success, else the size
// needed with its terminator.
UINT CopyOut(const std::wstring& text, LPWSTR buffer, UINT size)
{
    // Example: for "abc", size 3 copies nothing and returns 4, while size 4 copies three
    // characters and the terminator and returns 3; a null buffer also gets the needed size.
    if (!buffer || size <= text.size()) return static_cast<UINT>(text.size() + 1);
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

// The home folder the password database gives the user; empty when it has no entry or no absolute folder.
std::string PasswordDatabaseHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 4096);
    struct passwd entry {};
    struct passwd* found = nullptr;
    int error = 0;
    // ERANGE means the entry did not fit, so the buffer doubles; once it reaches 1 MiB the loop
    // stops and the ERANGE ends the lookup with no home.
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

// The name within the folder; nothing when there is no folder.
std::string Within(const std::string& folder, const char* name)
{
    // Keeps a missing folder from becoming a root-relative path: an empty folder gives "" rather
    // than "/name".
    return folder.empty() ? std::string() : folder + "/" + name;
}

// An XDG base directory: the variable when it holds an absolute path, else its default under home;
// empty without either.
std::string BaseDirectory(const char* variable, const char* underHome)
{
    // Example: XDG_CONFIG_HOME="/cfg/" gives "/cfg"; unset or "cfg" gives "<home>/.config", or ""
    // without a home.
    if (std::string base = AbsoluteEnv(variable); !base.empty())
        return WithoutTrailingSlash(base);
    return Within(HomeFolder(), underHome);
}

// Nothing when the path is a folder; otherwise why not, as an errno (ENOTDIR for something else
// standing there).
std::optional<int> FolderError(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a folder passes; a missing path gives ENOENT, the
    // one case EnsureSettingsFolder goes on to create.
    if (::stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? std::nullopt : std::optional<int>(ENOTDIR);
}

// The folder variables DropInvalidFolderVariables took out of the environment, with their values.
std::vector<std::pair<std::string, std::string>>& DroppedVariables()
{
    static std::vector<std::pair<std::string, std::string>> dropped;
    return dropped;
}

// What the variable held when the program started; nothing when it was not set.
std::optional<std::string> StartValue(const char* name)
{
    // The environment is asked first; only a variable no longer set is looked up among those
    // dropped.
    if (const char* value = std::getenv(name)) return std::string(value);
    for (const auto& [dropped, value] : DroppedVariables())
        if (dropped == name) return value;
    return std::nullopt;
}

std::string DataFolder(const char* name) { return Within(BaseDirectory("XDG_DATA_HOME", ".local/share"), name); }

// The value of a user-dirs.dirs line: a double-quoted shell word that starts with "$HOME" or "/".
std::string UserDirValue(std::string_view quoted)
{
    // A value not wrapped in double quotes, an empty one included, gives no folder.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return {};
    std::string value;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        // A backslash takes the next character literally, except one just before the closing
        // quote, which is kept.
        if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
        value += quoted[i];
    }
    // "$HOME" counts only as a whole word: with home /home/u, "$HOME/Work" gives /home/u/Work,
    // while "$HOMEX" falls through and, not starting with '/', gives nothing.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
        return HomeFolder().empty() ? std::string() : WithoutTrailingSlash(HomeFolder() + value.substr(5));
    return value.front() == '/' ? WithoutTrailingSlash(value) : std::string();
}

// An XDG user directory ("DESKTOP", "DOCUMENTS"...) as user-dirs.dirs sets it, or fallback.
std::string UserDirectory(std::string_view key, const std::string& fallback)
{
    const std::string config = BaseDirectory("XDG_CONFIG_HOME", ".config");
    if (config.empty()) return fallback;
    // A missing or unreadable file leaves the stream failed, so the loop reads nothing and the
    // fallback is returned.
    std::ifstream file(config + "/user-dirs.dirs");
    std::string wanted = "XDG_" + std::string(key) + "_DIR=";
    std::string found;
    for (std::string line; std::getline(file, line);) {
        size_t start = line.find_first_not_of(" \t");
        // Leading blanks are allowed, but the key must match exactly with "=" right after it: for
        // "DESKTOP" the line must begin XDG_DESKTOP_DIR=.
        if (start == std::string::npos || line.compare(start, wanted.size(), wanted) != 0) continue;
        // Trailing blanks and the carriage return of CRLF lines are cut before the closing quote
        // is checked.
        std::string_view rest = std::string_view(line).substr(start + wanted.size());
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
        if (std::string value = UserDirValue(rest); !value.empty()) found = value;  // the last line counts
    }
    return found.empty() ? fallback : found;
}

} // namespace

std::string HomeFolder()
{
    const std::string home = AbsoluteEnv("HOME");
    // The password database is asked only when $HOME is unset or relative.
    return WithoutTrailingSlash(home.empty() ? PasswordDatabaseHome() : home);
}

std::string SpecialFolder(int csidl)
{
    // The create flag is masked off, so 0x801A resolves like CSIDL_APPDATA; creating is left to
    // SHGetSpecialFolderPathW.
    switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return UserDirectory("DESKTOP", Within(HomeFolder(), "Desktop"));
    case CSIDL_PERSONAL: return UserDirectory("DOCUMENTS", HomeFolder());
    case CSIDL_MYMUSIC: return UserDirectory("MUSIC", HomeFolder());
    case CSIDL_MYPICTURES: return UserDirectory("PICTURES", HomeFolder());
    case CSIDL_MYVIDEO: return UserDirectory("VIDEOS", HomeFolder());
    case CSIDL_TEMPLATES: return UserDirectory("TEMPLATES", HomeFolder());
    case CSIDL_APPDATA: return BaseDirectory("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA: return BaseDirectory("XDG_DATA_HOME", ".local/share");
    case CSIDL_INTERNET_CACHE: return BaseDirectory("XDG_CACHE_HOME", ".cache");
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU: return DataFolder("applications");
    case CSIDL_FONTS: return DataFolder("fonts");
    case CSIDL_FAVORITES: return DataFolder("Favorites");
    case CSIDL_PROGRAM_FILES: return Within(HomeFolder(), ".local/lib");
    case CSIDL_PROFILE: return HomeFolder();
    case CSIDL_WINDOWS:
    case CSIDL_SYSTEM: return SettingsFolder();
    // Unlisted values give an empty path, which SHGetSpecialFolderPathW turns into FALSE.
    default: return {};
    }
}

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create)
{
    std::string folder = SpecialFolder(csidl);
    std::wstring wide = NarrowToWide(folder);
    // The length is checked on the converted text before anything is made, so a path that cannot
    // fit MAX_PATH with its terminator is neither created nor copied.
    if (!path || folder.empty() || wide.size() >= MAX_PATH) return FALSE;
    std::error_code error;
    // Creation errors are not reported on their own: the is_directory check decides, and the
    // error_code forms keep both calls from throwing.
    if (create || (csidl & CSIDL_FLAG_CREATE)) std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return FALSE;
    std::wmemcpy(path, wide.c_str(), wide.size() + 1);
    return TRUE;
}

std::string SettingsFolder() { return Within(BaseDirectory("XDG_CONFIG_HOME", ".config"), "Formulon"); }

bool EnsureSettingsFolder()
{
    const std::string folder = SettingsFolder();
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    // Whatever stands in its place, or keeps it from being looked at, says why as it is.
    if (const std::optional<int> found = FolderError(folder); !found || *found != ENOENT) {
        if (found) errno = *found;
        return !found;
    }
    // Only ENOENT reaches here; create_directories also makes missing parents, such as .config in
    // a fresh home.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const std::optional<int> now = FolderError(folder);
    // The creation error is preferred as the cause; a creation that reported success but left no
    // folder reports the recheck's error.
    if (now) errno = made ? made.value() : *now;
    return !now;
}

std::optional<SettingsFolderFailure> CheckSettingsFolder()
{
    using Step = SettingsFolderFailure::Step;
    if (!EnsureSettingsFolder()) return SettingsFolderFailure { Step::Make, errno };
    const std::string folder = SettingsFolder();
    // AT_EACCESS checks with the effective IDs; reading needs listing (R_OK) and entering (X_OK),
    // and writing is checked only after both pass.
    if (::faccessat(AT_FDCWD, folder.c_str(), R_OK | X_OK, AT_EACCESS) != 0) return SettingsFolderFailure { Step::Read, errno };
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0) return SettingsFolderFailure { Step::Write, errno };
    return std::nullopt;
}

std::string NoSettingsFolderReason()
{
    // A reason exists only when HOME and XDG_CONFIG_HOME are both unusable and the password
    // database gives no absolute home.
    if (!SettingsFolder().empty()) return {};
    const std::optional<std::string> home = StartValue("HOME"), config = StartValue("XDG_CONFIG_HOME");
    // Example: HOME="home" with XDG_CONFIG_HOME unset yields: HOME ("home") is not an absolute
    // path, and the password database names no home for the user. An empty HOME reads as not set.
    std::string reason = home && !home->empty() ? "HOME (\"" + *home + "\") is not an absolute path" : "HOME is not set";
    if (config && !config->empty()) reason += ", XDG_CONFIG_HOME (\"" + *config + "\") is not an absolute path";
    return reason + ", and the password database names no home for the user";
}

void DropInvalidFolderVariables()
{
    for (const char* name : { "HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR" }) {
        const char* value = std::getenv(name);
        // An empty value fails the '/' test too, so it is recorded and removed.
        if (!value || value[0] == '/') continue;
        DroppedVariables().emplace_back(name, value);
        ::unsetenv(name);
    }
    for (const char* name : { "XDG_DATA_DIRS", "XDG_CONFIG_DIRS" }) {
        const char* value = std::getenv(name);
        if (!value) continue;
        std::string kept;
        std::string_view rest = value;
        while (!rest.empty()) {
            // Splits at each ':'; empty entries from doubled colons go like relative ones:
            // "/usr/share:rel::/opt" keeps "/usr/share:/opt".
            const std::string_view entry = rest.substr(0, rest.find(':'));
            // min covers the last entry, which has no colon after it.
            rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
            if (entry.starts_with('/')) kept += (kept.empty() ? "" : ":") + std::string(entry);
        }
        // An unchanged list is neither recorded nor touched; a list with no absolute entry is
        // unset rather than emptied.
        if (kept == value) continue;
        DroppedVariables().emplace_back(name, value);
        if (kept.empty())
            ::unsetenv(name);
        else
            ::setenv(name, kept.c_str(), 1);
    }
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    // EnsureSettingsFolder runs first so the folder is made when possible; the call fails only
    // when there is no settings folder at all.
    if (!EnsureSettingsFolder() && SettingsFolder().empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return CopyOut(NarrowToWide(SettingsFolder()), buffer, size);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); }

DWORD GetTempPathW(DWORD size, LPWSTR buffer)
{
    std::string folder = AbsoluteEnv("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    // Exactly one trailing slash: TMPDIR "/var/tmp//" gives "/var/tmp/", and an unset or relative
    // TMPDIR gives "/tmp/".
    return CopyOut(NarrowToWide(WithoutTrailingSlash(folder) + "/"), buffer, size);
}

UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempFileName)
{
    if (!folder || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring base = folder;
    // An empty folder adds no separator; a folder already ending in either slash keeps it.
    if (!base.empty() && base.back() != L'/' && base.back() != L'\\') base += L'/';
    base += std::wstring(prefix ? prefix : L"").substr(0, 3);

    auto nameFor = [&](UINT number) {
        wchar_t digits[8];
        // Four upper-case hex digits of the low 16 bits: 0x1A2B gives "1A2B"; eight characters
        // hold them with the terminator.
        swprintf(digits, 8, L"%04X", number & 0xFFFF);
        return base + digits + L".tmp";
    };
    auto copyOut = [&](const std::wstring& name, UINT number) -> UINT {
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        std::wmemcpy(tempFileName, name.c_str(), name.size() + 1);
        return number;
    };

    // A given number only names the file: nothing is created or checked, and its low 16 bits are
    // returned.
    if (unique != 0) return copyOut(nameFor(unique), unique & 0xFFFF);

    // Mixing the time with the process ID makes two processes starting in the same second usually
    // try different numbers first.
    UINT start = static_cast<UINT>(std::time(nullptr) ^ ::getpid()) & 0xFFFF;
    for (UINT step = 0; step < 0x10000; ++step) {
        UINT number = (start + step) & 0xFFFF;
        // Zero would read as failure, so it is skipped: from 0xFFFE the order is FFFE, FFFF, 0001.
        if (number == 0) continue;
        std::wstring name = nameFor(number);
        // Every candidate has the same length, so a name too long fails on the first try without
        // touching the disk.
        if (name.size() >= MAX_PATH) return copyOut(name, number);
        // O_EXCL makes checking and creating one step, so an existing file is never reused; the
        // file is made with mode 0600 and closed at once.
        int fd = ::open(NativePath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return copyOut(name, number);
        }
        // EEXIST moves on to the next number; any other error, such as a missing folder, stops
        // with its mapped system error.
        if (errno != EEXIST) {
            SetLastError(ErrnoToSystemError(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}
