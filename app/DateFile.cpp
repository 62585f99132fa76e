#include "app/DateFile.h"

#include "app/DlgCalendarView.h"
#include "app/FlnApp.h"
#include "app/FrameSettings.h"
#include "platform/base/MessageBox.h"
#include "platform/base/StringFormat.h"
#include "res/Formulon.h"

#include <optional>
#include <string>

const wchar_t kDateFileFilter[] = L"Parameter (.fmd)|*.fmd|"
                                  L"Text Files (.txt)|*.txt|"
                                  L"All Supported Files (.fmd;.txt;)|*.fmd;*.txt;|"
                                  L"All Files (*.*)|*.*|";

namespace {

constexpr const wchar_t* InputSection = L"TAB_DATEFORMEL";
constexpr const wchar_t* ChecksSection = L"CHECKS";
constexpr const wchar_t* FormatSection = L"FORMAT";

CString ProgramNameAndVersion()
{
    CString text;
    if (!text.LoadString(IDS_PROGRAM_TITLE))
        text = L"Formulon";
    return text;
}

// A whole decimal number in the range, or nothing.
std::optional<int> IntegerIn(const CString& text, int lowest, int highest)
{
    CString digits = text;
    digits.Trim();
    if (digits.IsEmpty() || digits.GetLength() > 4)
        return std::nullopt;
    for (wchar_t ch : digits.str()) {
        if (ch < L'0' || ch > L'9')
            return std::nullopt;
    }
    const int value = std::stoi(digits.str());
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// The value of a key the file holds; nothing when it lacks the key.
std::optional<CString> HeldValue(const CIniFile& ini, const wchar_t* section, const wchar_t* key)
{
    const int found = ini.FindSection(section);
    if (found < 0 || ini.FindKey(found, key) < 0)
        return std::nullopt;
    return ini.GetValue(section, key);
}

} // namespace

DatePageContent CDateFile::ContentOf(const CDlgCalendarView& view)
{
    return { view.m_strInput, view.m_bViewTooltips, static_cast<int>(view.m_nDateFormat) };
}

void CDateFile::Put(CIniFile& ini, const DatePageContent& content)
{
    ini.SetBool(L"INFO", L"Name", true);
    ini.SetString(L"INFO", L"Version", ProgramNameAndVersion());
    ini.SetString(InputSection, L"f", content.input);
    ini.SetInt(ChecksSection, L"ViewTooltips", content.viewTooltips ? 1 : 0);
    ini.SetInt(FormatSection, L"DateFormat", content.dateFormat);
}

BOOL CDateFile::Save(CIniFile& ini, const CString& path, const DatePageContent& content)
{
    ini.SetFileName(path);
    ini.RemoveAll();
    Put(ini, content);
    return ini.WriteFile();
}

BOOL CDateFile::Save(CDlgCalendarView& view, const CString& path)
{
    return Save(view.m_iniFile, path, ContentOf(view));
}

ContentLoad CDateFile::Load(CDlgCalendarView& view, const CString& path, std::vector<CString>* refused)
{
    CIniFile& ini = view.m_iniFile;
    if (const std::optional<ContentLoad> failed = ReadContentFile(ini, path))
        return *failed;
    const std::optional<CString> inputText = HeldValue(ini, InputSection, L"f");
    const std::optional<CString> tooltips = HeldValue(ini, ChecksSection, L"ViewTooltips");
    const std::optional<CString> format = HeldValue(ini, FormatSection, L"DateFormat");

    // Every value is checked before the page takes any; one the page cannot take keeps the page's
    // value and is named. An empty input keeps the page's input, an empty switch or format gives its
    // default.
    std::vector<CString> notTaken;
    auto number = [&notTaken](const std::optional<CString>& text, const wchar_t* key, int fallback, int lowest,
                      int highest, const wchar_t* why) -> std::optional<int> {
        if (!text)
            return std::nullopt;
        const std::optional<int> value = text->IsEmpty() ? std::optional<int>(fallback) : IntegerIn(*text, lowest, highest);
        if (!value)
            notTaken.push_back(RefusedValue(key, *text, why));
        return value;
    };
    std::optional<CString> input = inputText;
    if (input && input->GetLength() > CDlgCalendarView::InputLimit) {
        notTaken.push_back(RefusedValue(L"f", *input,
            CString(FormatWide(L"is longer than the %d characters the input line takes", CDlgCalendarView::InputLimit))));
        input.reset();
    }
    std::optional<int> tooltipFlag = number(tooltips, L"ViewTooltips", 0, 0, 1, L"is not 0 or 1");
    std::optional<int> dateFormat = number(format, L"DateFormat", 1, 1, 3, L"is not 1, 2 or 3");
    // The tooltip switch is a key of the Formula page's files as well: it alone does not make a date
    // file, nor a load that took only it one that took something.
    const ContentLoad load = ContentLoadOf(inputText || format, input || dateFormat, !notTaken.empty());
    if (refused)
        refused->insert(refused->end(), notTaken.begin(), notTaken.end());
    if (!LoadChangedThePage(load))
        return load;
    // A key missing from a section the file holds keeps the page's value; so does a section the file
    // lacks when the page takes the file only in part, while one it takes whole gives the key's default.
    if (load == ContentLoad::Whole) {
        if (ini.FindSection(ChecksSection) < 0)
            tooltipFlag = 0;
        if (ini.FindSection(FormatSection) < 0)
            dateFormat = 1;
    }
    if (input && !input->IsEmpty())
        view.m_strInput = *input;
    if (tooltipFlag)
        view.m_bViewTooltips = *tooltipFlag != 0;
    if (dateFormat)
        view.SetDateFormat(static_cast<CDlgCalendarView::DateFormat>(*dateFormat));
    if (view.m_hWnd)
        view.UpdateData(FALSE);
    return load;
}

void CDateFile::OnSaveContent(CDlgCalendarView& view)
{
    CString file = view.m_strFileName;
    CFlnApp* app = GetFlnApp();
    if (!app || !app->PromptFileName(file, IDS_SAVE_CONTENT_TITLE, CFlnApp::ContentFileDialogFlags, FALSE, nullptr, kDateFileFilter))
        return;
    view.m_strFileName = file;
    if (!Save(view, file))
        AfxMessageBox(L"The content could not be saved. " + WriteFailureText(file), MB_ICONEXCLAMATION | MB_OK);
}

void CDateFile::OnLoadContent(CDlgCalendarView& view)
{
    CString file = view.m_strFileName;
    CFlnApp* app = GetFlnApp();
    if (!app || !app->PromptFileName(file, IDS_LOAD_CONTENT_TITLE, CFlnApp::ContentFileDialogFlags, TRUE, nullptr, kDateFileFilter))
        return;
    view.m_strFileName = file;
    std::vector<CString> refused;
    const ContentLoad load = Load(view, file, &refused);
    if (const CString report = ContentLoadReport(file, load, refused); !report.IsEmpty())
        AfxMessageBox(report, MB_ICONEXCLAMATION | MB_OK);
}
