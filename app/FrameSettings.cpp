/*
 * Keeps the program's settings and finds the files and the words for their failures. FrameSettings
 * reads and writes, in the profile section "FLN", the window placement, the input heights, the
 * digit counts and the speech and shared-memory switches. UsableWindowPlace fits a stored
 * placement onto a monitor's work area. ProfilePath and LastContentPath find where the profile and
 * the last content live, and SaveLastContent writes either page's content there. The failure texts
 * turn the last error, or a check of the settings folder, into sentences for the user.
 */
#include "app/FrameSettings.h"

#include "app/DateFile.h"
#include "app/IniFile.h"
#include "app/ParameterFile.h"

#include "platform/base/ErrorCodes.h"
#include "platform/base/Exceptions.h"
#include "platform/base/NativePath.h"
#include "platform/mfc/WinApp.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>

namespace {

constexpr const wchar_t* kSection = L"FLN";

} // namespace

FrameSettings FrameSettings::Load(CWinApp& app)
{
    FrameSettings settings;
    BYTE* data = nullptr;
    UINT bytes = 0;
    // owned deletes the buffer GetProfileBinary hands over. A blob of any size other than a
    // WINDOWPLACEMENT leaves placement empty.
    if (app.GetProfileBinary(kSection, L"WP", &data, &bytes)) {
        std::unique_ptr<BYTE[]> owned(data);
        if (bytes == sizeof(WINDOWPLACEMENT)) {
            WINDOWPLACEMENT placement;
            std::memcpy(&placement, data, sizeof placement);
            settings.placement = placement;
        }
    }
    // Missing entries take the defaults given: heights of 10, 6 digits, 2 exponent digits, speech
    // off, shared memory on.
    settings.inputFormulaHeight = static_cast<int>(app.GetProfileInt(kSection, L"InputFormulaHeight", 10));
    settings.inputCalendarHeight = static_cast<int>(app.GetProfileInt(kSection, L"InputCalendarHeight", 10));
    settings.digits = static_cast<int>(app.GetProfileInt(kSection, L"Stellen", 6));
    settings.formatOption = static_cast<int>(app.GetProfileInt(kSection, L"EStellen", 2));
    settings.speech = app.GetProfileInt(kSection, L"Speech", 0) != 0;
    settings.sharedMemory = app.GetProfileInt(kSection, L"SharedMemory", 1) != 0;
    return settings;
}

BOOL FrameSettings::Save(CWinApp& app) const
{
    RegistryWriteBatch batch;
    // The first failure says why; the later values are not tried, since they would fail alike.
    const BOOL set = (!placement
               || app.WriteProfileBinary(kSection, L"WP", reinterpret_cast<const BYTE*>(&*placement), sizeof(WINDOWPLACEMENT)))
        && app.WriteProfileInt(kSection, L"InputFormulaHeight", inputFormulaHeight)
        && app.WriteProfileInt(kSection, L"InputCalendarHeight", inputCalendarHeight)
        && app.WriteProfileInt(kSection, L"Stellen", digits)
        && app.WriteProfileInt(kSection, L"EStellen", formatOption)
        && app.WriteProfileInt(kSection, L"Speech", speech ? 1 : 0)
        && app.WriteProfileInt(kSection, L"SharedMemory", sharedMemory ? 1 : 0);
    // Even when every value was set, a failed Commit returns FALSE and leaves its status as the
    // last error; otherwise the writes' own result stands.
    if (const LSTATUS written = batch.Commit(); written != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(written));
        return FALSE;
    }
    return set;
}

std::optional<RECT> UsableWindowPlace(const RECT& stored, SIZE minimum)
{
    // Width and height are taken in 64 bits so that extreme stored coordinates cannot overflow the
    // subtraction; a place smaller than minimum in either direction is refused.
    const std::int64_t width = std::int64_t { stored.right } - stored.left, height = std::int64_t { stored.bottom } - stored.top;
    if (width < minimum.cx || height < minimum.cy)
        return std::nullopt;
    MONITORINFO monitor { sizeof monitor };
    // With MONITOR_DEFAULTTONULL, a rectangle on no screen has no monitor, and the place is
    // refused rather than moved.
    if (!GetMonitorInfoW(MonitorFromRect(&stored, MONITOR_DEFAULTTONULL), &monitor))
        return std::nullopt;
    const RECT& work = monitor.rcWork;
    // For example, a stored {-50, 0, 750, 600} on a work area of {0, 0, 1920, 1040} keeps its 800
    // by 600 size and moves its left edge to 0, giving {0, 0, 800, 600}. A place larger than the
    // work area shrinks to fit it, so the clamps' bounds never cross.
    const LONG fittingWidth = static_cast<LONG>(std::min<std::int64_t>(width, work.right - work.left));
    const LONG fittingHeight = static_cast<LONG>(std::min<std::int64_t>(height, work.bottom - work.top));
    const LONG left = std::clamp(stored.left, work.left, work.right - fittingWidth);
    const LONG top = std::clamp(stored.top, work.top, work.bottom - fittingHeight);
    return RECT { left, top, left + fittingWidth, top + fittingHeight };
}

CString ProfilePath(const CWinApp& app)
{
    // A registry key in use means the settings live in the registry's file.
    if (!app.m_pszRegistryKey.IsEmpty())
        return CString(RegistryFilePath().c_str());
    const std::string name = NativePath(app.m_pszProfileName.str());
    // An absolute profile name is used as it stands, and a relative one goes under the settings
    // folder; with no settings folder, the path is empty.
    if (name.starts_with('/'))
        return CString(name.c_str());
    const std::string folder = SettingsFolder();
    return folder.empty() ? CString() : CString((folder + "/" + name).c_str());
}

namespace {

CString LastErrorText(const CString& path)
{
    // The error is read before the filesystem checks below run, so it belongs to the call that
    // failed.
    const auto error = static_cast<LONG>(GetLastError());
    // Causes for which the file exception's words would mislead.
    std::error_code ignored;
    const std::filesystem::path file(path.ToUtf8());
    // The first check that applies gives the text; a check that itself fails only fills ignored
    // and does not apply.
    if (const std::filesystem::path folder = file.parent_path();
        std::filesystem::exists(std::filesystem::symlink_status(folder, ignored)) && !std::filesystem::is_directory(folder, ignored))
        return CString(folder.c_str()) + L" is a file, not a folder: nothing can be kept in it.";
    if (std::error_code followed; std::filesystem::is_symlink(file, ignored)
        && std::filesystem::status(file, followed).type() == std::filesystem::file_type::none
        && followed == std::errc::too_many_symbolic_link_levels)
        return path + L" is a symbolic link that leads round in a circle, to no file.";
    // The settings folder itself is left to the general text.
    if (error == ERROR_ACCESS_DENIED && std::filesystem::is_directory(std::filesystem::path(path.ToUtf8()), ignored)
        && path.ToUtf8() != SettingsFolder())
        return path + L" is a folder, not a file.";
    if (error == ERROR_BAD_FILE_TYPE)
        return path + L" is not a regular file: a pipe or a device stands in its place.";
    if (error == ERROR_FILE_TOO_LARGE)
        return path + L" is too large to be read.";
    wchar_t text[512] = {};
    // Any other error takes CFileException's own message for it, cut to fit the buffer.
    CFileException(CFileException::OsErrorToException(error), error, path).GetErrorMessage(text, std::size(text));
    return text;
}

} // namespace

CString WriteFailureText(const CString& path)
{
    return LastErrorText(path);
}

CString ReadFailureText(const CString& path)
{
    // A failed read with no error means the file was there but gave nothing.
    if (GetLastError() == ERROR_SUCCESS)
        return path + L" holds nothing to load.";
    return LastErrorText(path);
}

BOOL SaveLastContent(const CString& path, const FormulaPageContent* formula, const DatePageContent* date)
{
    CIniFile ini;
    ini.SetFileName(path);
    if (formula)
        PutFormulaPageContent(ini, *formula);
    if (date)
        CDateFile::Put(ini, *date);
    const BOOL written = ini.Flush();
    ini.RemoveAll(); // a failed write is reported, not tried again when the mirror goes
    return written;
}

CString LastContentPath()
{
    // The path is empty only when the folder can neither be made nor named; a known folder that
    // could not be made still gives its path.
    if (!EnsureSettingsFolder() && SettingsFolder().empty())
        return {};
    return CString((SettingsFolder() + "/Fln.ini").c_str());
}

namespace {

// The lines that say what became of the settings folder, and the system's reason.
CString SettingsFolderFailureText(const SettingsFolderFailure& failure)
{
    const wchar_t* step = failure.step == SettingsFolderFailure::Step::Make ? L"It could not be made: "
        : failure.step == SettingsFolderFailure::Step::Read                 ? L"It cannot be read: "
                                                                             : L"It cannot be written: ";
    return L"The settings folder cannot be used:\n" + CString(SettingsFolder().c_str()) + L"\n" + step
        + CString(std::strerror(failure.error)) + L".";
}

} // namespace

SettingsFolderUse CheckSettingsFolderUse()
{
    // No known folder, or one that cannot be made or read, gives two false flags and a note that
    // nothing is kept. A folder that cannot be written gives true then false, with a note that
    // this session's changes are lost. A usable folder gives two true flags and no text.
    if (SettingsFolder().empty())
        return { false, false,
            L"No home folder is known for this user.\n" + CString(NoSettingsFolderReason().c_str())
                + L".\nThe settings and the last content are not kept: the program starts with its defaults and saves none of them"
                  L" at its end. Set HOME (or XDG_CONFIG_HOME) to a folder of your own to keep them." };
    const std::optional<SettingsFolderFailure> failure = CheckSettingsFolder();
    if (!failure)
        return { true, true, {} };
    if (failure->step == SettingsFolderFailure::Step::Write)
        return { true, false,
            SettingsFolderFailureText(*failure)
                + L"\nThe settings and the last content were read from it, but this session's changes to them cannot be saved." };
    return { false, false,
        SettingsFolderFailureText(*failure)
            + L"\nThe settings and the last content are not kept: the program starts with its defaults and saves none of them at"
              L" its end." };
}

CString SettingsFolderSaveFailure()
{
    const std::optional<SettingsFolderFailure> failure = CheckSettingsFolder();
    // Empty when the check finds nothing wrong.
    return failure ? SettingsFolderFailureText(*failure) : CString();
}
