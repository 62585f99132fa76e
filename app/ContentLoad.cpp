/*
 * Turns the reading of a content file into a ContentLoad and into what the user is told.
 * ReadContentFile decides whether the file has sections to look at, a page's reader passes what it
 * held, took and refused to ContentLoadOf, and ContentLoadReport builds the message, adding one
 * RefusedValue line for each value that was not taken.
 */
#include "app/ContentLoad.h"

#include "app/FrameSettings.h"
#include "app/IniFile.h"
#include "platform/base/ErrorCodes.h"

std::optional<ContentLoad> ReadContentFile(CIniFile& ini, const CString& path)
{
    ini.SetFileName(path);
    // Cleared first so that an empty file that read without error can be told from a failed read.
    SetLastError(ERROR_SUCCESS);
    // Load counts the last section's lines: a file whose last section is empty reads as 0 too.
    if (ini.Load() || !ini.GetSections().empty())
        return std::nullopt;
    return GetLastError() == ERROR_SUCCESS ? ContentLoad::NothingHeld : ContentLoad::Unreadable;
}

ContentLoad ContentLoadOf(bool heldAPageKey, bool tookAPageKey, bool refusedAValue)
{
    if (!heldAPageKey)
        return ContentLoad::NothingHeld;
    if (!tookAPageKey)
        return ContentLoad::NothingTaken;
    // For example, page keys that were held, one taken and none refused give Whole; held keys of
    // which none was taken give NothingTaken.
    return refusedAValue ? ContentLoad::Part : ContentLoad::Whole;
}

CString RefusedValue(const wchar_t* key, CString text, const wchar_t* why)
{
    constexpr int Shown = 40;
    if (text.GetLength() > Shown)
        text = text.Left(Shown) + L"...";
    // A 50-character text shows as its first 40 characters plus "...". A key DateFormat with text
    // 7 reads "DateFormat" = "7" followed by the reason.
    return CString(L"\"") + key + L"\" = \"" + text + L"\" " + why;
}

CString ContentLoadReport(const CString& path, ContentLoad load, const std::vector<CString>& refused, const wchar_t* page)
{
    const CString into = page ? CString(L" into ") + page : CString();
    CString report;
    switch (load) {
    case ContentLoad::Whole:
        return {};
    case ContentLoad::Unreadable:
        return L"The content could not be loaded" + into + L". " + ReadFailureText(path);
    case ContentLoad::NothingHeld:
        return L"The content could not be loaded" + into + L". " + path + L" holds nothing to load.";
    case ContentLoad::NothingTaken:
        report = L"Nothing of " + path + L" was loaded" + into + L": none of its values could be taken, and the page keeps what it showed:";
        break;
    case ContentLoad::Part:
        report = L"Some values of " + path + L" could not be loaded" + into
            + L"; their fields, and those the file does not name, keep what they showed:";
        break;
    }
    for (const CString& value : refused)
        report += L"\n" + value;
    return report;
}
