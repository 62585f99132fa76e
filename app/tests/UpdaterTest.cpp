/*
 * Tests the updater and its options sheet in a headless window setup, with a loopback HTTP server
 * serving the version file, a fixed clock, and hooks that record message boxes, dialog boxes and
 * shell launches instead of showing or running them. A menu check starts with CheckIfDue, which
 * runs a worker that fetches the file and posts WM_COMMAND with ID_UPDATE_CHECK_DONE to
 * NoticeWindow. NoticeWindow forwards that notice to the updater's OnCheckDone, which shows the
 * result box that OnModalLoop records and answers. The options sheet is driven by steps queued in
 * sheetSteps, one taken each time the modal loop hook sees the sheet. Settings are read back from
 * the "Options" section of the profile.
 */
#include "app/OptionsUpdatesPage.h"
#include "app/Updater.h"
#include "app/tests/PictureSupport.h"
#include "app/tests/VersionDownloadLimits.h"

#include "datecore/Clock.h"
#include "platform/base/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/net/InternetSession.h"
#include "platform/base/tests/WaitUntil.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "platform/sys/Shell.h"
#include "platform/sys/WaitSources.h"
#include "platform/sys/tests/TempSettingsFolder.h"
#include "platform/user/tests/HeadlessWindowTest.h"
#include "res/Formulon.h"
#include "res/Updates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The fixed clock reads this value throughout. Due-ness cases subtract whole days from it; for
// example, "7 days and a second ago" is kNow - 604801.
constexpr __time64_t kNow = 2200000000; // after 2038
constexpr __time64_t kDay = 86400;
// A last-check time far from kNow, so a test can tell whether a check rewrote the record: after a
// successful check ReadLastUpdateCheck gives kNow, and after a failed one it still gives this
// value.
constexpr __time64_t kEarlierCheck = 1700000000;
// The program's own version (res/Formulon.rc) is 4.2.0.0.
const std::string kRelease = "[Formulon]\nVersion=4.2.0.0\nFAQ=https://example.invalid/new-faq\n";

// Stands in for the main frame: hands the worker's notice to the updater, as the frame does.
class NoticeWindow : public CWnd {
public:
    // Set in SetUp before any check starts. OnCheckDone dereferences it unchecked, so a notice
    // arriving before then would use null.
    CUpdater* updater = nullptr;
    // WaitForNotice watches this count to learn that a notice has been handled.
    int notices = 0;

protected:
    // Counts first, then forwards, so the count rises even if the updater's handling shows a modal
    // box that runs its own loop.
    void OnCheckDone()
    {
        ++notices;
        updater->OnCheckDone();
    }
    // The message map routes the worker's WM_COMMAND with ID_UPDATE_CHECK_DONE here. StartCheck is
    // called with exactly that message and id below.
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NoticeWindow, CWnd)
    ON_COMMAND(ID_UPDATE_CHECK_DONE, OnCheckDone)
END_MESSAGE_MAP()

// A box the user saw: its caption and the texts of its parts (a message box's own text first).
struct Shown {
    std::wstring caption;
    std::wstring text;
};

// Reads at most 2047 characters plus the terminator, so longer window texts come back cut short.
std::wstring WindowText(HWND window)
{
    wchar_t text[2048] = {};
    GetWindowTextW(window, text, 2048);
    return text;
}

class UpdaterTest : public HeadlessWindowTest {
protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        // Profile reads and writes made by the app and the updater go under this registry key.
        app.SetRegistryKey(L"Formulon");
        ASSERT_TRUE(main.CreateEx(0, nullptr, L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr));
        app.m_pMainWnd = &main;
        main.updater = &updater;
        // These limits suit a server that answers. Tests with a stalled or failing response set
        // their own limits before checking.
        updater.SetTimeouts(kAnsweringServerLimits);
        // Every MessageBox call is recorded and answered with messageAnswer. A null caption is
        // recorded as an empty string, which the Check Now failure cases expect.
        SetMessageBoxHandler([this](const wchar_t* text, const wchar_t* caption, UINT) {
            shown.push_back({caption ? caption : L"", text});
            return messageAnswer;
        });
        SetModalLoopHook([this](HWND window) { OnModalLoop(window); });
        // Only the last argument is recorded, and success is reported without starting anything.
        // The web-address test compares these records to what it expects to be opened.
        SetShellLauncher([this](const std::vector<std::string>& arguments) {
            opened.push_back(arguments.back());
            return true;
        });
    }
    void TearDown() override
    {
        // Clears the handlers that capture this, so no later call reaches a destroyed fixture.
        SetMessageBoxHandler({});
        SetShellLauncher({});
        HeadlessWindowTest::TearDown();
    }

    // Waits until the worker's notice has reached the frame and been handled.
    void WaitForNotice()
    {
        // WaitMessage blocks until something is queued, so the loop sleeps instead of spinning. If
        // a started check never posts its notice, this loop never returns.
        const int before = main.notices;
        while (main.notices == before) {
            WaitMessage();
            Pump();
        }
    }
    // A check by the menu command, carried to its end.
    void CheckByMenu()
    {
        // CheckIfDue returns true only when it has started a fetch. The assertion stops the test
        // before it would wait for a notice that can never come.
        ASSERT_TRUE(updater.CheckIfDue());
        WaitForNotice();
    }
    // Every later request for /version.txt gets status 200 and this file until the route is
    // replaced.
    void Serve(const std::string& file) { server.Route("/version.txt", {200, file}); }
    // SetVersionFileURL refuses some addresses and returns false. The loopback http address must
    // be accepted.
    void UseServer() { ASSERT_TRUE(updater.SetVersionFileURL(CString(server.Url("/version.txt")))); }

    // A box made by the program's own dialog code (the result boxes, the options sheet): the
    // sheet runs its steps, any other box is noted and answered with boxAnswer.
    void OnModalLoop(HWND window)
    {
        // The sheet is recognised only by its caption; any other window reaching the hook is
        // treated as a box.
        if (WindowText(window) == L"Options") {
            if (sheetSteps.empty()) {
                // Nothing posted: the loop waits, and the virtual clock runs to the next timer.
                if (sheetIdle) sheetIdle(window);
                return;
            }
            // The step is moved out and popped before it runs, so a step may queue further steps
            // without disturbing the deque.
            auto step = std::move(sheetSteps.front());
            sheetSteps.pop_front();
            step(window);
            // Posting WM_NULL wakes the loop so the hook runs again and takes the next queued
            // step.
            PostMessageW(window, WM_NULL, 0, 0);
            return;
        }
        std::wstring text;
        // The texts of the children are joined with "|", so a test can search the whole box for a
        // button label such as "O&ptions...".
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            text += WindowText(child) + L"|";
        shown.push_back({WindowText(window), text});
        if (onBox) onBox(window);
        // Dialog-made boxes end with boxAnswer, IDNO by default, so every offer is declined unless
        // a test changes it.
        EndDialog(window, boxAnswer);
    }
    // The "(none)" default tells a missing value apart from one stored as empty.
    // AVersionFileWithoutLinksClearsThem relies on this when it expects the FAQ link to be written
    // as "".
    CString Profile(LPCWSTR key) { return app.GetProfileString(L"Options", key, L"(none)"); }
    void RecordEarlierCheck()
    {
        // The record is written to the profile first; LoadSettings then brings the updater's
        // in-memory copy into line with it.
        WriteLastUpdateCheck(app, kEarlierCheck);
        app.WriteProfileString(L"Options", L"FAQ URL", L"https://example.invalid/faq");
        updater.LoadSettings();
    }
    void ExpectEarlierCheckKept()
    {
        // All three places a failed check could change are checked: the stored time, the stored
        // FAQ link and m_lastCheck.
        EXPECT_EQ(ReadLastUpdateCheck(app), kEarlierCheck);
        EXPECT_EQ(Profile(L"FAQ URL"), L"https://example.invalid/faq");
        EXPECT_EQ(updater.m_lastCheck, kEarlierCheck);
    }

    // Requests to the loopback server go direct even where the environment names a proxy.
    ScopedEnv noProxy{"no_proxy", "127.0.0.1"};
    TempSettingsFolder folder;
    ScopedFixedClock clock{kNow, TIME_ZONE_INFORMATION{}};
    CWinApp app{L"FLN"};
    NoticeWindow main;
    CUpdater updater;
    LoopbackHttpServer server;
    std::vector<Shown> shown;
    std::vector<std::string> opened;
    // Answers boxes made through MessageBox, while boxAnswer answers boxes made by the program's
    // own dialog code. The two paths are set apart from each other.
    int messageAnswer = IDOK;
    INT_PTR boxAnswer = IDNO;
    std::function<void(HWND)> onBox;
    std::deque<std::function<void(HWND)>> sheetSteps;
    std::function<void(HWND)> sheetIdle;
};

TEST_F(UpdaterTest, TheMenuCommandTellsWhatTheServerOffers)
{
    struct Case {
        const char* name;
        std::string file;
        bool developmentVersions;
        std::wstring caption;
        std::wstring text; // a part of the box's text
    };
    const Case cases[] = {
        {"newer release", "[Formulon]\nVersion=4, 2, 0, 1\nDescription=Faster roots\n", false,
         L"New Formulon Version Available", L"Formulon Version 4, 2, 0, 1 is now available for download."},
        {"1.300 is older than 4.2", "[Formulon]\nVersion=1.300\n", false, L"Version up to date",
         L"This  version of Formulon (4.2.0.0) is newer than the current released version (1.300)"},
        {"equal", kRelease, false, L"Version up to date", L"The latest version of Formulon is already installed"},
        {"newer development version", kRelease + "[Formulon Beta]\nVersion=4.3\nDescription=Faster roots\n", true,
         L"New Formulon Development Version Available", L"Formulon Version 4.3 is now available"},
        {"more than up to date", kRelease, true, L"Version more than up to date!",
         L"Congratulations! This version of Formulon (4.2.0.0) is newer than the current released version (4.2.0.0)"},
    };
    UseServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        Serve(c.file);
        updater.m_bCheckDevVersions = c.developmentVersions;
        CheckByMenu();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_NE(shown[0].text.find(c.text), std::wstring::npos) << std::string(shown[0].text.begin(), shown[0].text.end());
        // Only the offer boxes carry the file's Description.
        if (shown[0].caption.starts_with(L"New")) {
            EXPECT_NE(shown[0].text.find(L"Faster roots"), std::wstring::npos);
        }
        // Every completed check records kNow, whatever it found.
        EXPECT_EQ(ReadLastUpdateCheck(app), kNow);
        EXPECT_FALSE(updater.IsChecking());
    }
    EXPECT_TRUE(opened.empty()) << "every offer was answered No";
    // The FAQ link from the last file served replaces the one held in the profile and in the
    // updater.
    EXPECT_EQ(Profile(L"FAQ URL"), L"https://example.invalid/new-faq");
    EXPECT_EQ(updater.m_strFAQURL, L"https://example.invalid/new-faq");
}

TEST_F(UpdaterTest, YesOpensOnlyAWebAddressAsOneArgument)
{
    // The description holds rich-text field mark-up that names a local program. The box must show
    // it as plain text.
    const std::string description = "Fixes {\\field{\\*\\fldinst HYPERLINK \"file:///bin/sh\"}} and more";
    struct Case {
        std::string downloads;
        std::vector<std::string> opened;
    };
    // Only the https address is opened, passed whole as one argument with its shell characters
    // untouched. The file:, javascript: and empty downloads open nothing.
    const Case cases[] = {
        {"https://example.invalid/get?a=1&b=$(reboot)", {"https://example.invalid/get?a=1&b=$(reboot)"}},
        {"file:///usr/bin/xterm", {}},
        {"javascript:alert(1)", {}},
        {"", {}},
    };
    UseServer();
    boxAnswer = IDYES;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downloads);
        shown.clear();
        opened.clear();
        Serve("[Formulon]\nVersion=5\nDescription=" + description + "\nDownloads=" + c.downloads + "\n");
        CheckByMenu();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find(std::wstring(description.begin(), description.end())), std::wstring::npos)
            << "the description is shown as it stands, never read as mark-up";
        EXPECT_EQ(opened, c.opened);
    }
}

// A failed check says what failed (a file that is no version file or too large is named as such,
// not taken for a lost connection), offers the options and changes nothing.
TEST_F(UpdaterTest, AFailedCheckIsReportedAndChangesNothing)
{
    const std::wstring unreachable = L"Could not load version info! Internet Connection may fail!";
    const std::wstring invalid = L"The update source sent no valid version file.";
    const std::wstring tooLarge = L"The update source sent a file larger than a version file may be (4096 bytes).";
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
        std::wstring text;
    };
    // The oversized payload is kRelease followed by kMaxSize semicolons, so it is too large by
    // kRelease's length even though it starts as a valid file. The 302 points to a file: address
    // and counts as unreachable.
    const Case cases[] = {
        {"missing file", {404, "<html>Not found</html>"}, unreachable},
        {"malformed file", {200, "<html><body>Welcome</body></html>"}, invalid},
        {"version that is no number", {200, "[Formulon]\nVersion=latest\n"}, invalid},
        {"oversized file", {200, kRelease + std::string(CVersionFile::kMaxSize, ';')}, tooLarge},
        {"empty file", {200, ""}, invalid},
        {"redirect to another scheme", {302, "", "Location: file:///etc/passwd\r\n"}, unreachable},
        {"stalled server", {.stall = true}, unreachable},
    };
    UseServer();
    RecordEarlierCheck();
    // Declines the offer of the options, so no sheet opens and the record stays untouched.
    messageAnswer = IDNO;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        server.Route("/version.txt", c.response);
        updater.SetTimeouts(DownloadLimitsFor(c.response));
        CheckByMenu();
        ASSERT_EQ(shown.size(), 1u) << "one box, and no verdict after it";
        // An exact match: the box holds only the reason and the question, with no result text
        // after it.
        EXPECT_EQ(shown[0].text, c.text + L"\n\nDo you want to change the update options now?");
        ExpectEarlierCheckKept();
    }
}

TEST_F(UpdaterTest, TheMenuCommandChecksOnlyWhenACheckIsDue)
{
    struct Case {
        const char* name;
        BOOL checkForUpdates;
        int intervalDays;
        __time64_t lastCheck;
        bool checks;
    };
    // Interval 0 makes every check due. 7 days and a second after the last check is due, and so is
    // exactly 90 days after, so a check is due once the elapsed time reaches the interval. A last
    // check in the future also counts as due, and switching checking off stops checks entirely.
    const Case cases[] = {
        {"a fresh profile", TRUE, 0, kNow, true},
        {"7 days, 3 days ago", TRUE, 7, kNow - 3 * kDay, false},
        {"7 days, 7 days and a second ago", TRUE, 7, kNow - 7 * kDay - 1, true},
        {"90 days, exactly 90 days ago", TRUE, 90, kNow - 90 * kDay, true},
        {"checking switched off", FALSE, 0, 0, false},
        {"a last check in the future", TRUE, 7, kNow + kDay, true},
    };
    UseServer();
    Serve(kRelease);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.WriteProfileInt(L"Options", L"Check for updates", c.checkForUpdates);
        app.WriteProfileInt(L"Options", L"Update check interval", c.intervalDays);
        WriteLastUpdateCheck(app, c.lastCheck);
        updater.LoadSettings();
        const int requests = server.RequestCount();
        EXPECT_EQ(updater.CheckIfDue(), c.checks);
        if (c.checks) WaitForNotice();
        // The server's request count shows exactly one fetch for each started check and none
        // otherwise.
        EXPECT_EQ(server.RequestCount(), requests + (c.checks ? 1 : 0));
    }
}

// Whatever the menu command finds, the user gets an answer and a way to the options: a check that
// is not due says why and offers them, and the result box of a check has an "Options..." button.
TEST_F(UpdaterTest, EveryCheckForUpdateLeadsToTheOptions)
{
    UseServer();
    Serve(kRelease);
    int sheets = 0;
    auto cancelSheet = [&](HWND sheet) {
        ++sheets;
        SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    };
    struct Case {
        const char* name;
        BOOL checkForUpdates;
        int intervalDays;
        std::wstring reason;
    };
    const Case notDue[] = {
        {"checking switched off", FALSE, 0, L"Checking for updates is turned off."},
        {"7 days, 3 days ago", TRUE, 7, L"Updates are checked every 7 days, and the last check was less than 7 days ago."},
    };
    for (const Case& c : notDue) {
        SCOPED_TRACE(c.name);
        shown.clear();
        updater.m_bCheckForUpdates = c.checkForUpdates;
        updater.m_nCheckInterval = c.intervalDays;
        // With the last check 3 days before kNow, a 7-day interval makes the second case not due.
        updater.m_lastCheck = kNow - 3 * kDay;
        // Yes on the not-due box opens the options, which the queued cancelSheet step closes at
        // once.
        messageAnswer = IDYES;
        sheetSteps.push_back(cancelSheet);
        const int before = sheets;
        EXPECT_FALSE(updater.CheckIfDue());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.reason + L"\n\nDo you want to change the update options now?");
        EXPECT_EQ(sheets, before + 1) << "Yes opens the options";
    }

    // A check that ran: its result box offers the options too.
    updater.m_bCheckForUpdates = TRUE;
    // An interval of 0 makes the check due even though the last check was 3 days ago.
    updater.m_nCheckInterval = 0;
    shown.clear();
    boxAnswer = 100;
    sheetSteps.push_back(cancelSheet);
    CheckByMenu();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Version up to date");
    EXPECT_NE(shown[0].text.find(L"O&ptions..."), std::wstring::npos);
    // Three sheets: two opened from the not-due boxes, and one from this result box.
    EXPECT_EQ(sheets, 3);
}

// A version file without the FAQ, discussion-board, known-bugs or mailing-list links clears them,
// the built-in ones of a fresh profile too; the other links stay when the file leaves them out.
TEST_F(UpdaterTest, AVersionFileWithoutLinksClearsThem)
{
    UseServer();
    Serve("[Formulon]\nVersion=4.2.0.0\n");
    // Saved before the check so the test can show that the file's silence leaves these two links
    // as they were.
    const CString webSite = updater.m_strWebURL, aboutMe = updater.m_strAboutMeURL;
    // A fresh profile starts with a built-in FAQ link, which the check must clear as well.
    ASSERT_FALSE(updater.m_strFAQURL.IsEmpty());
    CheckByMenu();
    for (const CString* link : {&updater.m_strFAQURL, &updater.m_strDiscussionBoardURL, &updater.m_strKnownBugsURL,
                                &updater.m_strMailingListURL})
        EXPECT_TRUE(link->IsEmpty()) << link->ToUtf8();
    EXPECT_EQ(Profile(L"FAQ URL"), L"");
    EXPECT_EQ(updater.m_strWebURL, webSite);
    EXPECT_EQ(updater.m_strAboutMeURL, aboutMe);
}

TEST_F(UpdaterTest, WithoutAnUpdateSourceTheCommandOffersTheOptions)
{
    EXPECT_TRUE(updater.m_strVersionFileURL.IsEmpty()) << "there is no built-in source";
    messageAnswer = IDNO;
    EXPECT_FALSE(updater.CheckIfDue());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(L"No update source is configured"), std::wstring::npos);

    // Yes opens the options, where the address is set.
    messageAnswer = IDYES;
    const std::wstring address = server.Url("/version.txt");
    // Finds the page holding the source field among the sheet's children, enters the address, and
    // presses OK.
    sheetSteps.push_back([&](HWND sheet) {
        HWND page = GetWindow(sheet, GW_CHILD);
        while (page && !GetDlgItem(page, IDC_UPDATE_SOURCE)) page = GetWindow(page, GW_HWNDNEXT);
        ASSERT_NE(page, nullptr);
        SetDlgItemTextW(page, IDC_UPDATE_SOURCE, address.c_str());
        SendMessageW(sheet, WM_COMMAND, IDOK, 0);
    });
    // Even with the address now set through the sheet, this call reports that no check was
    // started.
    EXPECT_FALSE(updater.CheckIfDue());
    EXPECT_EQ(updater.m_strVersionFileURL, address);
    EXPECT_EQ(Profile(L"Version File URL"), address);

    // An address that is not a web address, put into the profile by hand, counts as none.
    app.WriteProfileString(L"Options", L"Version File URL", L"file:///etc/passwd");
    // A new updater loads from the profile and keeps no file: address.
    CUpdater fresh;
    fresh.LoadSettings();
    EXPECT_TRUE(fresh.m_strVersionFileURL.IsEmpty());
}

TEST_F(UpdaterTest, AStalledServerNeverHoldsTheWindowOrTheExit)
{
    server.Route("/stall", {.stall = true});
    // The server's stall never runs out: the giving up is the test's.
    CVersionCheck* worker = updater.StartCheck(CString(server.Url("/stall")), main.m_hWnd, WM_COMMAND, ID_UPDATE_CHECK_DONE);
    ASSERT_NE(worker, nullptr);
    // The second call returns the same worker and sends no new request, as the count at the end
    // shows.
    EXPECT_EQ(updater.StartCheck(L"https://example.invalid/other", main.m_hWnd, WM_COMMAND, ID_UPDATE_CHECK_DONE), worker)
        << "a check under way is left as it is";
    // The test waits until the request has reached the server, so the check is really under way.
    ASSERT_TRUE(WaitUntil([&] { return server.RequestCount() > 0; }));
    EXPECT_TRUE(updater.IsChecking());
    // A notice that arrives while the worker still runs leaves the check running.
    updater.OnCheckDone(); // a stray notice while the check runs
    EXPECT_TRUE(updater.IsChecking());

    // Giving up on the check (the options page's wait ran out, or the program ends) cancels it.
    EXPECT_EQ(updater.CheckForUpdate(FALSE, TRUE), ERROR_INTERNET_TIMEOUT);
    EXPECT_FALSE(updater.IsChecking()) << "the stalled transfer was cancelled, not waited out";
    Pump();
    EXPECT_EQ(main.notices, 0) << "a cancelled check tells nobody";
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(UpdaterTest, TheFlagsPostTheirRegisteredMessageWhenTheyChange)
{
    // Registering the same name returns the same message id within the session, so the test can
    // find the updater's message.
    const UINT checkChanged = RegisterWindowMessageW(L"Check for updates");
    auto posted = [&](UINT message) {
        MSG found;
        // Removes every matching message, so one left over cannot satisfy a later look.
        bool any = false;
        while (PeekMessageW(&found, main.m_hWnd, message, message, PM_REMOVE)) any = true;
        return any;
    };
    // Setting the value it already has returns false and posts nothing.
    EXPECT_FALSE(updater.SetCheckForUpdates(TRUE)) << "unchanged";
    EXPECT_FALSE(posted(checkChanged));
    EXPECT_TRUE(updater.SetCheckForUpdates(FALSE));
    EXPECT_TRUE(posted(checkChanged));
    // The default of 1 means a missing value would fail this check; the flag must be stored as 0.
    EXPECT_EQ(app.GetProfileInt(L"Options", L"Check for updates", 1), 0u);
    EXPECT_TRUE(updater.SetCheckDevVersions(TRUE));
    EXPECT_TRUE(posted(RegisterWindowMessageW(L"Check for updated development versions")));
}

TEST_F(UpdaterTest, TheResultBoxesLookLikeTheirPictures)
{
    UseServer();
    const std::pair<std::string, std::string> boxes[] = {
        {"[Formulon]\nVersion=4.3\nDescription=Roots of polynomials and a faster Graph page.\n", "UpdateNewVersion.png"},
        {kRelease, "UpdateUpToDate.png"},
    };
    for (const auto& [file, picture] : boxes) {
        Serve(file);
        // Each result box is compared with its picture before boxAnswer ends it.
        onBox = [&picture = picture](HWND box) { ExpectWindowPicture(box, picture); };
        CheckByMenu();
    }
}

// ---- the options sheet

class OptionsSheetTest : public UpdaterTest {
protected:
    HWND Page(HWND sheet) const
    {
        // The updates page is found among the sheet's children by its Check Now button.
        for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, IDC_UPDATE_CHECK_NOW)) return child;
        return nullptr;
    }
    HWND Item(HWND sheet, int id) const { return GetDlgItem(Page(sheet), id); }
    void ClickButton(HWND sheet, int id)
    {
        HWND button = Item(sheet, id);
        // Sends the click notice the page handles, but does not change a check box's state. That
        // is why steps set the state with BM_SETCHECK before clicking.
        SendMessageW(Page(sheet), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
    void SetText(HWND sheet, int id, const wchar_t* text)
    {
        HWND edit = Item(sheet, id);
        SetFocus(edit);
        SetWindowTextW(edit, text);
        // Marks the text as changed, so the page treats it as the user's edit when focus leaves.
        SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
        SetFocus(Item(sheet, IDC_UPDATE_RELEASES)); // leaving the field reads it back
    }
};

TEST_F(OptionsSheetTest, TheControlsShowAndSetTheSettings)
{
    // Values set before ShowOptions must appear in the controls the first step reads.
    updater.m_nCheckInterval = 7;
    updater.m_bCheckDevVersions = TRUE;
    const UINT checkChanged = RegisterWindowMessageW(L"Check for updates");
    sheetSteps.push_back([&](HWND sheet) {
        ExpectWindowPicture(sheet, "UpdateOptions.png");
        EXPECT_EQ(WindowText(sheet), L"Options");
        EXPECT_EQ(GetDlgItem(sheet, 0x3021), nullptr) << "no Apply button";
        EXPECT_EQ(SendMessageW(Item(sheet, IDC_UPDATE_CHECK), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(WindowText(Item(sheet, IDC_UPDATE_INTERVAL)), L"7");
        EXPECT_EQ(SendMessageW(Item(sheet, IDC_UPDATE_DEVELOPMENT), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(Item(sheet, IDC_UPDATE_INTERVAL)));
        EXPECT_TRUE(IsWindowEnabled(Item(sheet, IDC_UPDATE_CHECK_NOW)));
        EXPECT_NE(WindowText(Item(sheet, IDC_UPDATE_NOTE)).find(L"<b>No information is sent"), std::wstring::npos);
    });
    sheetSteps.push_back([&](HWND sheet) {
        // The check box switches the interval off and on.
        SendMessageW(Item(sheet, IDC_UPDATE_CHECK), BM_SETCHECK, BST_UNCHECKED, 0);
        ClickButton(sheet, IDC_UPDATE_CHECK);
        EXPECT_FALSE(IsWindowEnabled(Item(sheet, IDC_UPDATE_INTERVAL)));
        SendMessageW(Item(sheet, IDC_UPDATE_CHECK), BM_SETCHECK, BST_CHECKED, 0);
        ClickButton(sheet, IDC_UPDATE_CHECK);
        EXPECT_TRUE(IsWindowEnabled(Item(sheet, IDC_UPDATE_INTERVAL)));
    });
    sheetSteps.push_back([&](HWND sheet) {
        // 91 days and a non-web address are refused, and the sheet stays open.
        for (auto [id, text] : {std::pair{IDC_UPDATE_INTERVAL, L"91"}, {IDC_UPDATE_SOURCE, L"ftp://example.invalid/v.txt"}}) {
            SetText(sheet, id, text);
            shown.clear();
            SendMessageW(sheet, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindow(sheet));
            ASSERT_EQ(shown.size(), 1u) << std::string(text, text + 3);
            SetText(sheet, id, id == IDC_UPDATE_INTERVAL ? L"30" : L"https://example.invalid/v.txt");
        }
    });
    sheetSteps.push_back([&](HWND sheet) {
        // Choosing releases only ends with development versions off, which is saved below as 0.
        SendMessageW(Item(sheet, IDC_UPDATE_DEVELOPMENT), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(Item(sheet, IDC_UPDATE_RELEASES), BM_SETCHECK, BST_CHECKED, 0);
        ClickButton(sheet, IDC_UPDATE_RELEASES);
        SendMessageW(sheet, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(updater.ShowOptions(&main), IDOK);
    EXPECT_TRUE(sheetSteps.empty());
    EXPECT_EQ(updater.m_nCheckInterval, 30);
    EXPECT_EQ(app.GetProfileInt(L"Options", L"Update check interval", 0), 30u);
    EXPECT_FALSE(updater.m_bCheckDevVersions);
    EXPECT_EQ(app.GetProfileInt(L"Options", L"Check for updated development versions", 1), 0u);
    EXPECT_EQ(updater.m_strVersionFileURL, L"https://example.invalid/v.txt");
    // The check box was cleared and then set again in the second step, so its value ends unchanged
    // and no change message is posted.
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, main.m_hWnd, checkChanged, checkChanged, PM_REMOVE))
        << "the check box ended as it began";

    // Cancel changes nothing.
    sheetSteps.push_back([&](HWND sheet) {
        // The typed 5 is thrown away, and the interval stays 30.
        SetText(sheet, IDC_UPDATE_INTERVAL, L"5");
        SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(updater.ShowOptions(&main), IDCANCEL);
    EXPECT_EQ(updater.m_nCheckInterval, 30);
}

TEST_F(OptionsSheetTest, CheckNowChecksAtOnceEvenWhenCheckingIsOff)
{
    UseServer();
    RecordEarlierCheck();
    updater.SetCheckForUpdates(FALSE);
    struct Case {
        LoopbackHttpServer::Response response;
        std::wstring caption;
        std::wstring text;
    };
    // A stalled server and a 404 give the same text in a box with an empty caption. Only the first
    // case counts as a completed check.
    const Case cases[] = {
        {{200, "[Formulon]\nVersion=9.0\n"}, L"New Formulon Version Available", L"Formulon Version 9.0 is now available"},
        {{.stall = true}, L"", L"The version information could not be read from the server"},
        {{404, "gone"}, L"", L"The version information could not be read from the server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        server.Route("/version.txt", c.response);
        updater.SetTimeouts(DownloadLimitsFor(c.response));
        shown.clear();
        // The first step clicks Check Now, which runs the check and records its box. The second
        // step runs afterwards and finds the sheet enabled again.
        sheetSteps.push_back([&](HWND sheet) { ClickButton(sheet, IDC_UPDATE_CHECK_NOW); });
        sheetSteps.push_back([&](HWND sheet) {
            EXPECT_TRUE(IsWindowEnabled(sheet)) << "enabled again after the check";
            SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
        });
        updater.ShowOptions(&main);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_NE(shown[0].text.find(c.text), std::wstring::npos);
        EXPECT_FALSE(updater.IsChecking());
    }
    EXPECT_EQ(ReadLastUpdateCheck(app), kNow) << "the first check was recorded, the failed ones changed nothing";
}

TEST_F(OptionsSheetTest, CheckNowWaitsForACheckThatRunsOnTheVirtualClock)
{
    // A check under way when the sheet opens: "Check Now" is grey until the 500 ms poll sees it
    // end (the stalled server's receive time-out ends it).
    server.Route("/stall", {.stall = true});
    // With these limits the stalled server's receive time-out ends the check as the virtual clock
    // advances.
    updater.SetTimeouts(kStalledServerLimits);
    // Started with no window and no message, so no notice is posted when it ends.
    ASSERT_NE(updater.StartCheck(CString(server.Url("/stall")), nullptr, 0, 0), nullptr);
    DWORD openedAt = 0, endSeenAt = 0;
    bool sawDisabled = false;
    // Runs while no steps are queued. It notes when the sheet first went idle and when the check's
    // end was first seen, and it cancels once the button is enabled.
    sheetIdle = [&](HWND sheet) {
        if (!openedAt) openedAt = GetTickCount();
        if (!IsWindowEnabled(Item(sheet, IDC_UPDATE_CHECK_NOW))) {
            sawDisabled = true;
            if (!endSeenAt && !updater.IsChecking()) endSeenAt = GetTickCount();
            if (endSeenAt) {
                EXPECT_LE(GetTickCount() - endSeenAt, COptionsUpdatesPage::kPollPeriodMs) << "the next poll enables it";
            }
            return;
        }
        EXPECT_FALSE(updater.IsChecking());
        SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    };
    updater.ShowOptions(&main);
    EXPECT_TRUE(sawDisabled);
    // The button stayed grey for at least one poll period after the sheet opened.
    EXPECT_GE(GetTickCount() - openedAt, COptionsUpdatesPage::kPollPeriodMs) << "the button waited for a poll";
    // The finished check is still waiting to be evaluated; it failed, so it records nothing.
    EXPECT_EQ(updater.CheckForUpdate(FALSE, TRUE), ERROR_INTERNET_TIMEOUT);
}

TEST_F(OptionsSheetTest, CheckNowWithoutAnAddressSaysSo)
{
    sheetSteps.push_back([&](HWND sheet) { ClickButton(sheet, IDC_UPDATE_CHECK_NOW); });
    sheetSteps.push_back([&](HWND sheet) { SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0); });
    updater.ShowOptions(&main);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(L"No update source is configured"), std::wstring::npos);
    // Without an address the request is never made.
    EXPECT_EQ(server.RequestCount(), 0);
}

// Check Now's wait for a silent server, entered from a bus call's handling with the bus still
// readable (more calls queued behind it): it waits while nothing comes, and the program's end
// asked meanwhile ends it as a cancel would, left for the program's own loop.
HWND g_endedWindow = nullptr;

TEST_F(OptionsSheetTest, CheckNowsWaitWaitsWhileTheServerIsSilentAndEndsOnTheProgramsEnd)
{
    // 200 turns of the nested loop within one tick count mean the wait is spinning. The hook then
    // posts the end request itself, so a spinning wait still ends, and spun records that it
    // happened.
    constexpr int kTurnsThatDidNotWait = 200;
    constexpr UINT kIdleMs = 2000;
    server.Route("/version.txt", {.stall = true});
    UseServer();
    updater.SetTimeouts({.connect = kWaitLimitMs, .receive = kWaitLimitMs});
    // The eventfd stands for the bus. One write makes it readable, and it stays readable until the
    // handler reads it.
    const int busFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(busFd, 0);
    // Global because the timer callback below cannot capture.
    g_endedWindow = main.m_hWnd;
    DWORD instant = GetTickCount(), waitStarted = 0, waitEnded = 0;
    int turnsAtThisInstant = 0;
    bool spun = false;
    const auto previousHook = NestedLoopPump::SetTurnHook([&] {
        if (GetTickCount() != instant)
            instant = GetTickCount(), turnsAtThisInstant = 0;
        if (++turnsAtThisInstant == kTurnsThatDidNotWait) {
            spun = true;
            PostOuterLoopMessage(g_endedWindow, WM_NULL, 0, 0);
        }
    });
    HWND sheetShown = nullptr;
    // Check Now is clicked before the counter is read, so the whole nested wait runs with the bus
    // still readable.
    WaitSource bus(busFd, [&] {
        waitStarted = GetTickCount();
        ClickButton(sheetShown, IDC_UPDATE_CHECK_NOW);
        waitEnded = GetTickCount();
        std::uint64_t count;
        [[maybe_unused]] auto readBytes = read(busFd, &count, sizeof count);
    });
    sheetSteps.push_back([&](HWND sheet) {
        sheetShown = sheet;
        // After kIdleMs the timer posts the program's end request to the outer loop, and that
        // request ends the wait.
        SetTimer(nullptr, 0, kIdleMs, [](HWND, UINT, UINT_PTR, DWORD) { PostOuterLoopMessage(g_endedWindow, WM_NULL, 0, 0); });
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(busFd, &one, sizeof one);
        // The handler is dispatched from inside the sheet's step, so the wait nests within the
        // sheet's modal loop.
        DispatchReadyWaitSources();
    });
    updater.ShowOptions(&main);
    // Stands for the program's own loop, which must take the end request that the wait left
    // behind.
    Pump();
    NestedLoopPump::SetTurnHook(previousHook);
    close(busFd);
    EXPECT_FALSE(spun) << "the wait turned " << kTurnsThatDidNotWait << " times without waiting";
    // The wait lasted until the timer's end request, not ending before it.
    EXPECT_GE(waitEnded - waitStarted, kIdleMs) << "the wait did not wait for the program's end";
    EXPECT_FALSE(OuterLoopMessageWaiting()) << "the program's loop did not get the request";
}

} // namespace
