/*
 * Keeps the update options in the program's profile under the "Options" section, runs a version
 * check on a background worker and turns the downloaded version file into a message box.
 * CheckIfDue refuses and offers the options when no source is set or the schedule says no check is
 * due; otherwise StartCheck creates or reuses the CVersionCheck worker, which notifies the main
 * window with WM_COMMAND and ID_UPDATE_CHECK_DONE. OnCheckDone then calls CheckForUpdate, which
 * takes the result, drops the worker, records the check time and shows the verdict. ShowOptions
 * and the Set methods keep the members and the profile in step.
 */
#include "app/Updater.h"

#include "app/OptionsUpdatesPage.h"
#include "controls/ModuleVersion.h"
#include "controls/NGPropertySheet.h"
#include "controls/RichMessageBox.h"
#include "datecore/Clock.h"
#include "platform/base/ChosenWait.h"
#include "platform/base/StringFormat.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/net/InternetSession.h"
#include "platform/user/ResourceHandles.h"
#include "platform/sys/Shell.h"
#include "res/Formulon.h"
#include "res/Updates.h"

#include <string>
#include <utility>

namespace {

constexpr const wchar_t* kSection = L"Options";
// The publisher's own addresses, as the About box shows them.
constexpr const wchar_t* kBuiltInWebSite = L"https://formulon.example.org";
constexpr const wchar_t* kBuiltInEmail = L"developer@formulon.example.org";

constexpr UINT kInformationIcon = OIC_INFORMATION, kExclamationIcon = OIC_WARNING;
// The result boxes' button that opens the options.
constexpr INT_PTR kOptionsButton = 100;

// text as literal text inside RTF: the version file is the server's, never mark-up of ours.
std::wstring RtfText(const CString& text)
{
    std::wstring rtf;
    for (wchar_t ch : text.view()) {
        // Backslash and braces are RTF's own control characters, so each gets a backslash before
        // it.
        if (ch == L'\\' || ch == L'{' || ch == L'}') {
            rtf += L'\\';
            rtf += ch;
        } else if (ch < 0x20) {
            // Control characters, a newline or a tab included, each become one space.
            rtf += L' ';
        } else if (ch > 0x7E) {
            rtf += L"\\u" + std::to_wstring(static_cast<short>(ch)) + L'?';
        } else {
            rtf += ch;
        }
    }
    return rtf;
}

CWinApp* Profile()
{
    return AfxGetApp();
}

CString ProgramVersion()
{
    CNGModuleVersion version;
    version.GetFileVersionInfo(nullptr);
    // This is the version that EvaluateVersionFile compares with the version file's.
    return version.GetValue(L"FileVersion");
}

} // namespace

__time64_t CurrentTime64()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    // Unix seconds of the current UTC time, or 0 when the conversion fails.
    return SystemTimeToUnixSeconds(now).value_or(0);
}

CUpdater::CUpdater() : m_strEmailURL(kBuiltInEmail), m_strWebURL(kBuiltInWebSite), m_lastCheck(CurrentTime64())
{
    // Every other link starts from the built-in web site; LoadLinks may replace each one from the
    // profile.
    m_strFAQURL = m_strWebURL + L"/faq.html";
    m_strDiscussionBoardURL = m_strWebURL + L"/forum";
    m_strKnownBugsURL = m_strWebURL + L"/limitations.html";
    m_strMailingListURL = m_strWebURL + L"/mailing_list.html";
    m_strAboutMeURL = m_strWebURL;
    // Tests lengthen both limits where a loaded machine must not turn an answer into a lost connection.
    if (const auto chosen = ChosenWaitMs("FORMULON_UPDATE_WAIT_MS"))
        m_timeouts = {.connect = *chosen, .receive = *chosen};
}

CUpdater::~CUpdater() = default;

BOOL CUpdater::LoadSettings()
{
    CWinApp* app = Profile();
    // Without an application object the defaults stay, and loading still reports success.
    if (!app) return TRUE;
    // Each flag's current value is the default, and the result is made exactly TRUE or FALSE,
    // because SetFlagSetting compares with ==.
    auto flag = [&](LPCWSTR key, BOOL& field) { field = app->GetProfileInt(kSection, key, field) ? TRUE : FALSE; };
    flag(L"Mailing List Prompt", m_bMailingListPrompt);
    LoadLinks();
    m_strDevStudioVersion = app->GetProfileString(kSection, L"DevStudio Version", m_strDevStudioVersion);
    // Only a web address is a source; anything else in the profile counts as none.
    const CString source = app->GetProfileString(kSection, L"Version File URL", m_strVersionFileURL);
    m_strVersionFileURL = IsWebAddress(source.view()) ? source : CString();
    flag(L"Check for updates", m_bCheckForUpdates);
    m_nCheckInterval = static_cast<int>(app->GetProfileInt(kSection, L"Update check interval", m_nCheckInterval));
    flag(L"Check for updated development versions", m_bCheckDevVersions);
    // This replaces the constructor's "now" with the time recorded in the profile.
    m_lastCheck = ReadLastUpdateCheck(*app);
    return TRUE;
}

void CUpdater::LoadLinks()
{
    CWinApp* app = Profile();
    if (!app) return;
    // Each link's current value is the default, so a key missing from the profile keeps the
    // address already set.
    for (auto [key, field] : {std::pair{L"Email URL", &m_strEmailURL}, {L"Web URL", &m_strWebURL}, {L"FAQ URL", &m_strFAQURL},
                              {L"Discussion Board URL", &m_strDiscussionBoardURL}, {L"Known Bugs URL", &m_strKnownBugsURL},
                              {L"Mailing List URL", &m_strMailingListURL}, {L"About Me URL", &m_strAboutMeURL}})
        *field = app->GetProfileString(kSection, key, *field);
}

BOOL CUpdater::IsCheckDue() const
{
    return UpdateSchedule{m_bCheckForUpdates != FALSE, m_nCheckInterval, m_lastCheck}.IsCheckDue(CurrentTime64());
}

BOOL CUpdater::IsChecking() const
{
    return m_worker && m_worker->IsRunning();
}

BOOL CUpdater::CheckIfDue()
{
    if (m_strVersionFileURL.IsEmpty()) {
        OfferOptions(L"No update source is configured: the address of the version file is not set.");
        return FALSE;
    }
    if (!IsCheckDue()) {
        // With an interval of 7 the text reads "every 7 days ... less than 7 days ago".
        OfferOptions(m_bCheckForUpdates ? CString(FormatWide(L"Updates are checked every %d days, and the last check was less than "
                                                             L"%d days ago.", m_nCheckInterval, m_nCheckInterval).c_str())
                                        : CString(L"Checking for updates is turned off."));
        return FALSE;
    }
    CWnd* main = AfxGetMainWnd();
    // Succeeds also when a check was already running; without a main window no notification is
    // set.
    return StartCheck(m_strVersionFileURL, main ? main->m_hWnd : nullptr, WM_COMMAND, ID_UPDATE_CHECK_DONE) != nullptr;
}

void CUpdater::OfferOptions(const CString& reason)
{
    if (AfxMessageBox(reason + L"\n\nDo you want to change the update options now?", MB_YESNO | MB_ICONINFORMATION) == IDYES)
        ShowOptions(AfxGetMainWnd());
}

CVersionCheck* CUpdater::StartCheck(const CString& address, HWND window, UINT message, UINT id)
{
    // The worker is made lazily, with the timeouts from the constructor.
    if (!m_worker) m_worker = std::make_unique<CVersionCheck>(m_timeouts);
    // A running check is returned as it is, keeping its earlier address and notification target.
    if (m_worker->IsRunning()) return m_worker.get();
    if (window) m_worker->SetNotify(window, message, id);
    if (!m_worker->Start(address)) {
        // Dropping a worker that failed to start makes IsChecking false, and the next call builds
        // a new one.
        m_worker.reset();
        return nullptr;
    }
    return m_worker.get();
}

void CUpdater::OnCheckDone()
{
    // A notification is ignored when the worker is gone or still running.
    if (!m_worker || m_worker->IsRunning()) return;
    // The menu's check ends in a box that also leads to the options.
    const bool offered = std::exchange(m_bOfferOptions, true);
    const DWORD error = CheckForUpdate(m_bCheckDevVersions, TRUE);
    m_bOfferOptions = offered;
    if (error != 0) OfferOptions(DescribeCheckFailure(error, L"Could not load version info! Internet Connection may fail!"));
}

DWORD CUpdater::CheckForUpdate(BOOL developmentVersions, BOOL interactive)
{
    // Without a worker the result counts as a failed connection.
    if (!m_worker) return ERROR_INTERNET_CANNOT_CONNECT;
    VersionDownload download = m_worker->TakeResult();
    m_worker.reset(); // a download still under way is cancelled
    // The download's own error wins; a download with no error and no file gives
    // ERROR_INVALID_DATA.
    if (download.error || !download.file) return download.error ? download.error : ERROR_INVALID_DATA;

    const __time64_t now = CurrentTime64();
    // When RecordVersionCheck returns true, the links are read again from the profile.
    if (CWinApp* app = Profile(); app && RecordVersionCheck(*app, download, now)) LoadLinks();
    // The in-memory time is updated even when there is no profile to write.
    m_lastCheck = now;
    ShowVerdict(EvaluateVersionFile(*download.file, ProgramVersion(), developmentVersions), interactive);
    return 0;
}

void CUpdater::ShowVerdict(const UpdateOffer& offer, BOOL interactive)
{
    using Verdict = UpdateOffer::Verdict;
    CNGMessageBox box(AfxGetMainWnd());
    CString text;
    switch (offer.verdict) {
    case Verdict::NewRelease:
    case Verdict::NewDevelopment: {
        text.LoadString(offer.verdict == Verdict::NewDevelopment ? IDS_NEW_DEVELOPMENT_VERSION : IDS_NEW_RELEASE_VERSION);
        box.SetCaption(text);
        box.SetStandardIcon(kInformationIcon);
        // The version and description come from the server, so RtfText keeps them literal inside
        // the RTF resource.
        box.FormatMessageFromResource(IDR_UPDATE_AVAILABLE, L"RTF", RtfText(offer.version).c_str(),
                                      RtfText(offer.description).c_str());
        box.AddButton(IDYES, FALSE, FALSE, L"&Yes");
        box.AddButton(IDNO, TRUE, TRUE, L"&No");
        AddOptionsButton(box);
        // The address is an http or https one or empty; the opener gets it as one argument.
        const INT_PTR answer = box.DoModal();
        if (answer == IDYES && !offer.downloadAddress.IsEmpty())
            ShellExecuteW(GetDesktopWindow(), L"open", offer.downloadAddress.str().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        if (answer == kOptionsButton) ShowOptions(AfxGetMainWnd());
        // The new-version box is shown whether or not the check is interactive, and it returns
        // here so that it is not shown a second time.
        return;
    }
    case Verdict::UpToDate:
        box.SetCaption(L"Version up to date");
        box.FormatMessageFromId(IDS_VERSION_UP_TO_DATE);
        box.SetStandardIcon(kInformationIcon);
        box.AddButton(IDOK, TRUE, TRUE, L"OK");
        break;
    case Verdict::NewerThanRelease:
    case Verdict::MoreThanUpToDate: {
        const bool more = offer.verdict == Verdict::MoreThanUpToDate;
        box.SetCaption(more ? L"Version more than up to date!" : L"Version up to date");
        // The first %s receives an empty string.
        box.FormatMessage(more ? L"Congratulations! This %sversion of Formulon (%s) is newer than the current released version (%s)"
                               : L"This %s version of Formulon (%s) is newer than the current released version (%s)",
                          L"", ProgramVersion().str().c_str(), offer.version.str().c_str());
        box.SetStandardIcon(more ? kExclamationIcon : kInformationIcon);
        box.AddButton(IDOK, TRUE, TRUE, L"&Ok");
        break;
    }
    }
    // A check that is not interactive shows nothing when the program is up to date or newer.
    if (!interactive) return;
    AddOptionsButton(box);
    if (box.DoModal() == kOptionsButton) ShowOptions(AfxGetMainWnd());
}

void CUpdater::AddOptionsButton(CNGMessageBox& box) const
{
    if (m_bOfferOptions) box.AddButton(kOptionsButton, FALSE, FALSE, L"O&ptions...");
}

INT_PTR CUpdater::ShowOptions(CWnd* parent)
{
    CNGPropertySheet sheet(L"Options", parent, 0);
    // Without an Apply button, changes take effect only through OK.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    COptionsUpdatesPage page(*this);
    page.m_bCheckForUpdates = m_bCheckForUpdates;
    page.m_nCheckInterval = m_nCheckInterval;
    page.m_nDevelopmentChoice = m_bCheckDevVersions ? 1 : 0;
    page.m_strVersionFileURL = m_strVersionFileURL;
    sheet.AddPage(&page);
    const INT_PTR result = sheet.DoModal();
    if (result == IDOK) {
        // The flags go through their setters, which write and notify only on a change; the
        // interval is written on every OK.
        SetCheckForUpdates(page.m_bCheckForUpdates);
        m_nCheckInterval = page.m_nCheckInterval;
        SetCheckDevVersions(page.m_nDevelopmentChoice == 1);
        // SetVersionFileURL turns down an address that is not a web address, and the old one
        // stays.
        SetVersionFileURL(page.m_strVersionFileURL);
        if (CWinApp* app = Profile()) app->WriteProfileInt(kSection, L"Update check interval", m_nCheckInterval);
    }
    return result;
}

BOOL CUpdater::SetCheckForUpdates(BOOL check)
{
    return SetFlagSetting(L"Check for updates", m_bCheckForUpdates, check);
}

BOOL CUpdater::SetCheckDevVersions(BOOL check)
{
    return SetFlagSetting(L"Check for updated development versions", m_bCheckDevVersions, check);
}

BOOL CUpdater::SetFlagSetting(LPCWSTR key, BOOL& field, BOOL value)
{
    // Any nonzero value counts as TRUE; an unchanged value writes and notifies nothing and returns
    // FALSE.
    value = value ? TRUE : FALSE;
    if (field == value) return FALSE;
    field = value;
    if (CWinApp* app = Profile()) app->WriteProfileInt(kSection, key, value);
    NotifySettingChanged(key);
    return TRUE;
}

BOOL CUpdater::SetVersionFileURL(const CString& address)
{
    // An empty address is accepted and clears the source; a non-empty one must be a web address.
    if (address == m_strVersionFileURL || !(address.IsEmpty() || IsWebAddress(address.view()))) return FALSE;
    m_strVersionFileURL = address;
    if (CWinApp* app = Profile()) app->WriteProfileString(kSection, L"Version File URL", address);
    return TRUE;
}

void CUpdater::NotifySettingChanged(LPCWSTR key)
{
    // The window message is registered under the key's name, so any window that registers the same
    // string receives the posted change.
    if (CWnd* main = AfxGetMainWnd()) PostMessageW(main->m_hWnd, RegisterWindowMessageW(key), 0, 0);
}
