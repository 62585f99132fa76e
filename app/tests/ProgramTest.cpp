// The program on the headless display: start-up and its switches, the frame's size rules and menus,
// settings and last content across a restart, the close path, and the automation object in process.

#include "app/tests/ProgramTestSupport.h"

#include "app/Application.h"
#include "app/DateFile.h"
#include "app/DlgCalendarView.h"
#include "app/FlnDoc.h"
#include "app/FormulaPageFile.h"
#include "app/FrameSettings.h"
#include "app/VBScriptView.h"
#include "commandbars/MenuBar.h"
#include "controls/HLinkCtrl.h"
#include "editor/EditResource.h"
#include "platform/com/ClassRegistry.h"
#include "platform/comdlg/CommDlg.h"
#include "platform/base/tests/RunCommand.h"
#include "platform/base/tests/WaitUntil.h"
#include "platform/com/tests/PrivateBus.h"
#include "platform/base/StringFormat.h"
#include "platform/sys/Mutex.h"
#include "platform/sys/PrivateProfile.h"
#include "platform/sys/WaitSources.h"
#include "platform/com/DispatchDriver.h"
#include "platform/com/LocalServer.h"
#include "platform/com/LocalServerRegistration.h"
#include "platform/com/SessionBusLibrary.h"
#include "platform/speech/VoiceText.h"
#include "res/FormulaPage.h"
#include "res/Formulon.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace {

TEST_F(ProgramTest, StartsWithItsFrameShownTitledAndReady)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_TRUE(frame.m_bReady);
    EXPECT_EQ(frame.GetWindowText(), L"Formulon 4.2");
    EXPECT_EQ(frame.GetMenuResource(), static_cast<UINT>(IDR_MAINFRAME));
    CString version = frame.m_wndStatusBar.GetPaneText(frame.m_wndStatusBar.CommandToIndex(ID_INDICATOR_VERSION));
    EXPECT_EQ(version.Left(10), L"V4.2.0.0  ") << version.GetString();
    for (LONG idle = 0; m_app->OnIdle(idle); ++idle) {
    }
    EXPECT_FALSE(frame.m_wndStatusBar.GetPaneStyle(frame.m_wndStatusBar.CommandToIndex(ID_INDICATOR_VERSION)) & SBPS_DISABLED)
        << "the version line shows";
    EXPECT_NE(frame.SendMessage(WM_GETICON, ICON_BIG), 0);
    EXPECT_NE(frame.SendMessage(WM_GETICON, ICON_SMALL), 0);
    ASSERT_NE(m_app->GetFlnView(), nullptr);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(GetFocus(), Field(kFormulaField)) << "the focus is on control " << GetDlgCtrlID(GetFocus());
}

// The window's first picture is already the one it settles on: what the first idle moment
// updates (the bars' command states) is up to date before it is painted.
TEST_F(ProgramTest, TheFirstPictureIsTheSettledOne)
{
    ASSERT_TRUE(Start());
    auto screen = [this] {
        cairo_surface_t* surface = m_display->Screen();
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return std::vector<unsigned char>(data, data + static_cast<size_t>(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface));
    };
    auto first = screen();
    for (LONG idle = 0; m_app->OnIdle(idle); ++idle) {
    }
    Pump();
    EXPECT_TRUE(screen() == first);
}

TEST_F(ProgramTest, RegistersItsAutomationClassesAtItsFirstIdleMoment)
{
    ASSERT_TRUE(Start());
    const std::string service = ServiceFilePath(L"FLN.Application");
    EXPECT_FALSE(std::filesystem::exists(service)) << "the first picture waited for the registration";
    for (LONG idle = 0; m_app->OnIdle(idle); ++idle) {
    }
    EXPECT_TRUE(std::filesystem::exists(service));
    EXPECT_TRUE(std::filesystem::exists(ServiceFilePath(L"FLN.Document")));
}

TEST_F(ProgramTest, ReadsItsOwnSwitches)
{
    struct Case {
        std::vector<CString> arguments;
        BOOL noMinimizeBox, exitAfterFirstResult, formulaOnly;
    };
    const Case cases[] = {
        { {}, FALSE, FALSE, FALSE },
        { { L"-m" }, TRUE, FALSE, FALSE },
        { { L"-m", L"x", L"-e" }, TRUE, TRUE, FALSE },
        { { L"-f" }, FALSE, FALSE, TRUE },
        { { L"-5" }, FALSE, FALSE, FALSE },
        { { L"-M" }, FALSE, FALSE, FALSE },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(c.arguments));
        EXPECT_EQ(m_app->m_bNoMinimizeBox, c.noMinimizeBox);
        EXPECT_EQ(m_app->m_bExitAfterFirstResult, c.exitAfterFirstResult);
        EXPECT_EQ(m_app->m_bFormulaOnly, c.formulaOnly);
        EXPECT_EQ((Frame().GetStyle() & WS_MINIMIZEBOX) == 0, c.noMinimizeBox == TRUE);
        Stop();
    }
}

TEST_F(ProgramTest, TheFrameIsNeverTrackedBelow450By400)
{
    ASSERT_TRUE(Start());
    MINMAXINFO info {};
    Frame().SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 450);
    EXPECT_EQ(info.ptMinTrackSize.y, 400);
}

TEST_F(ProgramTest, FitsItselfToTheFormulaPageOnRequest)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    frame.SetWindowPos(nullptr, 0, 0, 900, 800, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    frame.SendMessage(WM_COMMAND, ID_TOGGLE_RESIZE_WINDOW);
    Pump();
    EXPECT_TRUE(frame.m_bAutoResize);
    CRect client;
    Page().GetClientRect(&client);
    EXPECT_EQ(client.Size(), Page().GetTotalSize());

    // Maximised, the command restores the window and fits nothing; the next page switch fits it.
    frame.ShowWindow(SW_MAXIMIZE);
    Pump();
    ASSERT_EQ(frame.m_nWindowState, CMainFrame::WindowState::Maximised);
    frame.SendMessage(WM_COMMAND, ID_TOGGLE_RESIZE_WINDOW);
    Pump();
    EXPECT_FALSE(frame.m_bAutoResize);
    EXPECT_FALSE(IsZoomed(frame.m_hWnd));
    frame.SetWindowPos(nullptr, 0, 0, 900, 800, SWP_NOMOVE | SWP_NOZORDER);
    frame.m_bAutoResize = TRUE;
    frame.SendMessage(WM_TABACTIVATED, 0);
    Pump();
    Page().GetClientRect(&client);
    EXPECT_EQ(client.Size(), Page().GetTotalSize());

    // Maximised on a page that is no form, a change to a form page restores the window and fits that
    // page, whichever form page set the size it is restored to.
    frame.m_wndTab.ActivateTab(1);
    Pump();
    frame.m_wndTab.ActivateTab(3);
    Pump();
    frame.ShowWindow(SW_MAXIMIZE);
    Pump();
    ASSERT_EQ(frame.m_nWindowState, CMainFrame::WindowState::Maximised);
    frame.m_wndTab.ActivateTab(0);
    Pump();
    EXPECT_FALSE(IsZoomed(frame.m_hWnd));
    Page().GetClientRect(&client);
    EXPECT_EQ(client.Size(), Page().GetTotalSize());

    // On the Graph page the command changes nothing.
    frame.SendMessage(WM_TABACTIVATED, 2);
    frame.SendMessage(WM_COMMAND, ID_TOGGLE_RESIZE_WINDOW);
    EXPECT_TRUE(frame.m_bAutoResize);
}

// The menu bar and the status bar span the frame after every change of its size and state, and
// the status bar greets with "Ready".
TEST_F(ProgramTest, TheBarsFollowTheFramesWidth)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), L"Ready");
    CControlBar* menuBarObject = frame.GetControlBar(AFX_IDW_CONTROLBAR_LAST);
    ASSERT_NE(menuBarObject, nullptr);
    HWND menuBar = menuBarObject->m_hWnd;
    auto expectSpanning = [&](const char* when) {
        Pump();
        CRect client, menu, status;
        frame.GetClientRect(&client);
        frame.ClientToScreen(&client);
        GetWindowRect(menuBar, &menu);
        frame.m_wndStatusBar.GetWindowRect(&status);
        EXPECT_EQ(status.left, client.left) << when;
        EXPECT_EQ(status.right, client.right) << when;
        EXPECT_GE(menu.left, client.left) << when;
        EXPECT_GE(menu.right, client.right - 4) << when << ": the menu bar ends at " << menu.right - client.left << " of " << client.Width();
        EXPECT_LE(menu.right, client.right) << when;
    };
    expectSpanning("at the start");
    frame.SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    expectSpanning("wider");
    frame.SetWindowPos(nullptr, 0, 0, 460, 420, SWP_NOMOVE | SWP_NOZORDER);
    expectSpanning("narrower");
    frame.ShowWindow(SW_MAXIMIZE);
    expectSpanning("maximised");
    frame.ShowWindow(SW_MINIMIZE);
    frame.ShowWindow(SW_RESTORE);
    expectSpanning("restored from the task bar");
    frame.ShowWindow(SW_RESTORE);
    expectSpanning("restored");
}

// The first start fits the frame to the Formula page's form.
TEST_F(ProgramTest, TheFirstStartFitsTheFrameToTheForm)
{
    ASSERT_TRUE(Start());
    CRect client;
    Page().GetClientRect(&client);
    EXPECT_EQ(client.Size(), Page().GetTotalSize());
    EXPECT_FALSE(Page().GetStyle() & (WS_HSCROLL | WS_VSCROLL));
}

// Smaller than its form, the page scrolls so that every control can be reached; larger, the form
// stays in the middle.
TEST_F(ProgramTest, TheFormScrollsWhenSmallAndStaysCentredWhenLarge)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    CFlnView& page = Page();
    const CSize form = page.GetTotalSize();
    auto visibleInPage = [&](int id) {
        CRect control, view;
        GetWindowRect(GetDlgItem(page.m_hWnd, id), &control);
        page.GetClientRect(&view);
        page.ClientToScreen(&view);
        CRect both;
        return both.IntersectRect(&control, &view) && both == control;
    };
    constexpr int kConstantG = 161, kPhysicalValue = 297, kPageTabs = 247, kKeyX = 140;
    frame.SetWindowPos(nullptr, 0, 0, 450, 400, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    ASSERT_TRUE(page.GetStyle() & WS_VSCROLL) << "the page is higher than the view";
    EXPECT_TRUE(visibleInPage(kKeyX));
    EXPECT_FALSE(visibleInPage(kPhysicalValue));
    page.SendMessage(WM_VSCROLL, SB_BOTTOM);
    if (page.GetStyle() & WS_HSCROLL)
        page.SendMessage(WM_HSCROLL, SB_BOTTOM);
    Pump();
    EXPECT_TRUE(visibleInPage(kPhysicalValue));
    EXPECT_TRUE(visibleInPage(kConstantG));
    SCROLLINFO bar { sizeof bar, SIF_ALL };
    GetScrollInfo(page.m_hWnd, SB_VERT, &bar);
    EXPECT_EQ(bar.nMax, form.cy - 1);
    EXPECT_EQ(bar.nPos + static_cast<int>(bar.nPage), form.cy);

    page.SendMessage(WM_VSCROLL, SB_TOP);
    page.SendMessage(WM_HSCROLL, SB_TOP);
    frame.SetWindowPos(nullptr, 0, 0, 1000, 900, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_FALSE(page.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    CRect view, tabs;
    page.GetClientRect(&view);
    page.ClientToScreen(&view);
    GetWindowRect(GetDlgItem(page.m_hWnd, kPageTabs), &tabs);
    // The tabs stand at 5, 4 dialog units of the form; the form's margin is shared on both sides.
    const int left = tabs.left - view.left, top = tabs.top - view.top;
    EXPECT_NEAR(left, (view.Width() - form.cx) / 2 + 8, 2);
    EXPECT_NEAR(top, (view.Height() - form.cy) / 2 + 7, 2);
}

TEST_F(ProgramTest, AFormPageBringsBackItsMenuOnceStartUpHasFinished)
{
    ASSERT_TRUE(Start());
    CMainFrame& frame = Frame();
    // The Formula page is tab 0 and the Date & Time page tab 1; the tabs after them are no form pages
    // (the Graph page, or none).
    frame.SetMenuResource(IDR_GRAPHPAGE);
    frame.m_bReady = FALSE;
    frame.SendMessage(WM_TABACTIVATED, 0);
    EXPECT_EQ(frame.GetMenuResource(), static_cast<UINT>(IDR_GRAPHPAGE));
    frame.m_bReady = TRUE;
    frame.SendMessage(WM_TABACTIVATED, 2);
    EXPECT_EQ(frame.GetMenuResource(), static_cast<UINT>(IDR_GRAPHPAGE));
    frame.SendMessage(WM_TABACTIVATED, 3);
    EXPECT_EQ(frame.GetMenuResource(), static_cast<UINT>(IDR_GRAPHPAGE));
    frame.SendMessage(WM_TABACTIVATED, 1);
    EXPECT_EQ(frame.GetMenuResource(), static_cast<UINT>(IDR_MAINFRAME));
    EXPECT_EQ(frame.m_nActivePage, 1);
    frame.SetMenuResource(IDR_GRAPHPAGE);
    frame.SendMessage(WM_TABACTIVATED, 0);
    EXPECT_EQ(frame.GetMenuResource(), static_cast<UINT>(IDR_MAINFRAME));
    EXPECT_EQ(frame.m_nActivePage, 0);
}

TEST_F(ProgramTest, SettingsAndLastContentSurviveARestart)
{
    ASSERT_TRUE(Start());
    Calculate(L"x^2+A");
    SetFieldText(392, L"9"); // a new digit count shows the result again
    SetFieldText(kFieldA, L"2.50");
    SetFieldText(kFieldX, L"3");
    Frame().m_bSpeech = TRUE;
    Frame().m_bSharedMemory = FALSE;
    Frame().SetWindowPos(nullptr, 30, 40, 700, 600, SWP_NOZORDER);
    Pump();
    Stop();

    ASSERT_TRUE(Start());
    CRect placed;
    Frame().GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(30, 40, 730, 640));
    EXPECT_TRUE(Frame().m_bSpeech);
    EXPECT_FALSE(Frame().m_bSharedMemory);
    EXPECT_EQ(Page().m_strFormula, L"x^2+A");
    EXPECT_EQ(FieldText(kFormulaField), L"x^2+A");
    EXPECT_EQ(FieldText(kFieldA), L"2.50");
    EXPECT_EQ(FieldText(kFieldX), L"3");
    EXPECT_EQ(FieldText(392), L"9");
    std::string lastContent = TempSettingsFolder::ReadAll(m_settings.settings() + "/Fln.ini");
    EXPECT_NE(lastContent.find("f(x)=x^2+A"), std::string::npos) << lastContent;
}

// Settings written by hand or left by a damaged profile are taken as they stand, yet nothing below
// overflows on them and the window comes up on the screen, whole.
TEST_F(ProgramTest, ExtremeSettingsStillBringTheWindowUpOnTheScreen)
{
    constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    {
        CWinApp profile { L"FLN" };
        profile.SetRegistryKey(L"Formulon");
        FrameSettings extreme;
        extreme.placement = WINDOWPLACEMENT { sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, { lowest, lowest }, { highest, highest },
            { lowest, lowest, highest, highest } };
        extreme.inputFormulaHeight = highest;
        extreme.inputCalendarHeight = lowest;
        extreme.digits = lowest;
        extreme.formatOption = highest;
        ASSERT_TRUE(extreme.Save(profile));
    }
    ASSERT_TRUE(Start());
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    CRect placed;
    Frame().GetWindowRect(&placed);
    EXPECT_TRUE(Frame().IsWindowVisible());
    EXPECT_FALSE(placed.IsRectEmpty());
    EXPECT_GE(placed.left, work.left);
    EXPECT_GE(placed.top, work.top);
    EXPECT_LE(placed.right, work.right);
    EXPECT_LE(placed.bottom, work.bottom);
    Calculate(L"1/3");
    EXPECT_FALSE(FieldText(kOutputLine).IsEmpty());
}

// A stored place that holds no usable window (empty, inverted, below the window's smallest size, on
// no monitor) gives way to the place a new window gets; one partly off the screen is moved onto it.
TEST_F(ProgramTest, AStoredPlaceOfNoUseGivesWayAndOnePartlyOffTheScreenIsMovedOn)
{
    constexpr int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    ASSERT_TRUE(Start());
    CRect fresh;
    Frame().GetWindowRect(&fresh);
    Stop();
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const struct {
        const char* what;
        RECT stored;
        RECT expected;
    } cases[] = {
        { "empty", { 100, 100, 100, 100 }, fresh },
        { "inverted, at the ends of the range", { highest, highest, lowest, lowest }, fresh },
        { "smaller than the window's smallest size", { 10, 10, 300, 300 }, fresh },
        { "on no monitor", { work.right + 500, 50, work.right + 1100, 650 }, fresh },
        { "partly off the screen", { work.left - 200, work.bottom - 300, work.left + 400, work.bottom + 200 },
            { work.left, work.bottom - 500, work.left + 600, work.bottom } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CWinApp profile { L"FLN" };
            profile.SetRegistryKey(L"Formulon");
            FrameSettings stored;
            stored.placement = WINDOWPLACEMENT { sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, { -1, -1 }, { -1, -1 }, c.stored };
            ASSERT_TRUE(stored.Save(profile));
        }
        ASSERT_TRUE(Start());
        CRect placed;
        Frame().GetWindowRect(&placed);
        if (CRect(c.expected) == fresh) {
            // A new window's size; its place steps on with each run.
            EXPECT_EQ(placed.Size(), fresh.Size());
            EXPECT_TRUE(CRect(work).PtInRect(placed.TopLeft()) && placed.right <= work.right && placed.bottom <= work.bottom) << placed.left << "," << placed.top;
        } else {
            EXPECT_EQ(placed, CRect(c.expected));
        }
        Stop();
    }
}

// The Date & Time page is the second tab: it computes with the application's date parser, keeps the
// parser's date format equal to its own, and its content survives a restart in "Fln.ini".
TEST_F(ProgramTest, TheDateAndTimePageIsTheSecondTab)
{
    ASSERT_TRUE(Start());
    auto* page = dynamic_cast<CDlgCalendarView*>(m_app->GetCalendarView());
    ASSERT_NE(page, nullptr);
    EXPECT_GE(Frame().m_wndTab.GetTabCount(), 2);
    EXPECT_EQ(&GetDateParser(), &m_app->m_DateParser);
    Frame().m_wndTab.ActivateTab(1);
    Pump();
    EXPECT_EQ(Frame().m_nActivePage, 1);
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(Frame().GetMenuResource(), static_cast<UINT>(IDR_MAINFRAME));
    // Its clock ticks: the year label shows the calendar's year.
    m_display->Advance(1000);
    Pump();
    wchar_t year[16] {};
    ::GetDlgItemTextW(page->m_hWnd, IDC_YEAR_LABEL, year, 16);
    EXPECT_NE(CString(year), CString(L"2007"));
    // The page's commands reach it through the frame while it is the active page.
    Frame().SendMessage(WM_COMMAND, ID_DATE_FORMAT_MONTH_FIRST);
    Pump();
    EXPECT_EQ(m_app->m_DateParser.DateFormat, 3);
    ::SetDlgItemTextW(page->m_hWnd, IDC_DATE_INPUT, L"D<[01/01/2024] + D>[04/15/2024]");
    page->SendMessage(WM_COMMAND, IDC_DATE_KEY_EQUALS);
    Pump();
    wchar_t output[64] {};
    ::GetDlgItemTextW(page->m_hWnd, IDC_DATE_OUTPUT, output, 64);
    EXPECT_EQ(CString(output), CString(L"+105d 0h 0m 0s "));
    Frame().SendMessage(WM_COMMAND, ID_FONT_LARGE);
    Stop();

    ASSERT_TRUE(Start());
    page = dynamic_cast<CDlgCalendarView*>(m_app->GetCalendarView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_nDateFormat, CDlgCalendarView::DateFormat::MonthDayYearSlashes);
    EXPECT_EQ(m_app->m_DateParser.DateFormat, 3);
    EXPECT_EQ(page->m_nFontSize, 14);
    wchar_t input[64] {};
    ::GetDlgItemTextW(page->m_hWnd, IDC_DATE_INPUT, input, 64);
    EXPECT_EQ(CString(input), CString(L"D<[01/01/2024] + D>[04/15/2024]"));
    const std::string lastContent = TempSettingsFolder::ReadAll(m_settings.settings() + "/Fln.ini");
    EXPECT_NE(lastContent.find("[TAB_DATEFORMEL]"), std::string::npos) << lastContent;
    EXPECT_NE(lastContent.find("[TAB_FORMEL]"), std::string::npos) << lastContent;
}

// Settings that cannot be written (here: a folder stands where each file goes) are not lost
// without a word: the close says once why they could not be saved.
TEST_F(ProgramTest, SettingsThatCannotBeSavedAreReportedOnceAtTheClose)
{
    const std::string files[] = { "/registry.txt", "/Fln.ini" };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(Start());
        std::filesystem::remove(m_settings.settings() + file);
        std::filesystem::create_directories(m_settings.settings() + file + "/in the way");
        m_messages.clear();
        Stop();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(L"The settings could not be saved."), std::wstring::npos);
        std::filesystem::remove_all(m_settings.settings() + file);
    }
}

// A registry file that is a folder or a FIFO costs only the settings it holds:
// the last content is still saved, and the report names what stands there rather than a denial.
TEST_F(ProgramTest, ASpecialRegistryFileCostsNothingElseAndIsReportedWithItsCause)
{
    const std::string registry = m_settings.settings() + "/registry.txt";
    const struct {
        const char* name;
        std::function<void()> make;
        const wchar_t* cause;
    } specials[] = {
        { "folder", [&] { std::filesystem::create_directories(registry + "/in the way"); }, L"is a folder" },
        { "FIFO", [&] { ASSERT_EQ(::mkfifo(registry.c_str(), 0600), 0); }, L"is not a regular file" },
    };
    for (const auto& special : specials) {
        SCOPED_TRACE(special.name);
        ASSERT_TRUE(Start());
        const std::wstring formula = L"7*" + std::to_wstring(&special - specials);
        Calculate(formula.c_str());
        std::filesystem::remove(registry);
        special.make();
        m_messages.clear();
        Stop();
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(special.cause), std::wstring::npos) << CString(m_messages[0].c_str()).ToUtf8();
        EXPECT_EQ(m_messages[0].find(L"denied"), std::wstring::npos) << CString(m_messages[0].c_str()).ToUtf8();
        EXPECT_NE(TempSettingsFolder::ReadAll(m_settings.settings() + "/Fln.ini").find("f(x)=" + CString(formula.c_str()).ToUtf8()),
            std::string::npos);
        std::filesystem::remove_all(registry);
    }
}

// A registry file that cannot be read is told at the start, with what stands in its place, before
// anything of the session is lost; the end then says once that the settings could not be saved.
TEST_F(ProgramTest, ARegistryFileThatCannotBeReadIsNamedWithItsCauseAtTheStart)
{
    namespace fs = std::filesystem;
    const std::string folder = m_settings.settings(), registry = folder + "/registry.txt";
    const struct {
        const char* what;
        std::function<void()> make;
        const wchar_t* cause;
    } shapes[] = {
        { "a FIFO", [&] { ASSERT_EQ(::mkfifo(registry.c_str(), 0600), 0); }, L"registry.txt is not a regular file" },
        { "a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", registry); }, L"registry.txt is not a regular file" },
        { "a folder", [&] { fs::create_directory(registry); }, L"registry.txt is a folder, not a file" },
        { "a link loop", [&] { fs::create_symlink("registry.txt", registry); }, L"registry.txt is a symbolic link that leads round in a circle" },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(shape.make());
        m_messages.clear();
        ASSERT_TRUE(Start());
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].find(L"The settings could not be loaded. "), 0u) << CString(m_messages[0].c_str()).ToUtf8();
        EXPECT_NE(m_messages[0].find(shape.cause), std::wstring::npos) << CString(m_messages[0].c_str()).ToUtf8();
        Stop();
        ASSERT_EQ(m_messages.size(), 2u);
        EXPECT_NE(m_messages[1].find(L"The settings could not be saved."), std::wstring::npos);
        fs::remove_all(folder);
    }
}

// A settings folder the program cannot use is told once, when that is found, with the system's
// reason: at the start (a file, or a link without end, in its place; a home that is a file), after which
// the end says nothing more and writes nothing; or at the end, when it was lost during the session.
TEST_F(ProgramTest, ASettingsFolderThatCannotBeUsedIsToldOnceWhenThatIsFound)
{
    namespace fs = std::filesystem;
    const std::string folder = m_settings.settings(), home = m_settings.root() + "/home";
    const struct {
        const char* what;
        std::function<void()> make;
        const wchar_t* cause;
        bool duringTheSession = false;
    } shapes[] = {
        { "a file in its place", [&] { TempSettingsFolder::WriteAll(folder, "not a folder"); }, L"\nIt could not be made: Not a directory." },
        { "a link without end in its place", [&] { fs::create_symlink("Formulon", folder); },
            L"\nIt could not be made: Too many levels of symbolic links." },
        { "a home that is a file", [&] {
             TempSettingsFolder::WriteAll(home, "not a folder");
             ::setenv("HOME", home.c_str(), 1);
             ::unsetenv("XDG_CONFIG_HOME");
         }, L"/home/.config/Formulon\nIt could not be made: Not a directory." },
        { "a file put in its place during the session", [&] { TempSettingsFolder::WriteAll(folder, "not a folder"); },
            L"\nIt could not be made: Not a directory.", true },
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        ScopedEnv homeVariable("HOME", m_settings.root()), configVariable("XDG_CONFIG_HOME", m_settings.root());
        fs::remove_all(folder);
        fs::remove_all(home);
        m_messages.clear();
        if (!shape.duringTheSession) {
            ASSERT_NO_FATAL_FAILURE(shape.make());
        }
        ASSERT_TRUE(Start());
        if (shape.duringTheSession) {
            ASSERT_TRUE(m_messages.empty()) << CString(m_messages[0].c_str()).ToUtf8();
            fs::remove_all(folder);
            ASSERT_NO_FATAL_FAILURE(shape.make());
        } else {
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0].find(L"The settings folder cannot be used:\n"), 0u) << CString(m_messages[0].c_str()).ToUtf8();
            EXPECT_NE(m_messages[0].find(shape.cause), std::wstring::npos) << CString(m_messages[0].c_str()).ToUtf8();
        }
        Calculate(L"6*7");
        Stop();
        ASSERT_EQ(m_messages.size(), 1u) << "told again, or not at all";
        if (shape.duringTheSession) {
            EXPECT_EQ(m_messages[0].find(L"The settings could not be saved. The settings folder cannot be used:\n"), 0u)
                << CString(m_messages[0].c_str()).ToUtf8();
            EXPECT_NE(m_messages[0].find(shape.cause), std::wstring::npos) << CString(m_messages[0].c_str()).ToUtf8();
        }
        std::error_code unknown;
        EXPECT_FALSE(fs::is_directory(folder, unknown)) << "the settings went where the start said they could not";
    }
}

// A settings file past what one may hold (a registry with a 100 MB line, a last-content file with
// a million keys or a 50 MB section name) is told of once, naming the copy the end then makes beside
// an earlier one; the end moves the file aside there and saves the session's settings to a fresh file.
TEST_F(ProgramTest, ASettingsFilePastTheBoundsIsToldOnceMovedAsideAsToldAndSavedAfresh)
{
    struct Shape {
        const char* name;
        std::function<void(std::ofstream&)> write;
        const char* saved;  // a line of the fresh file
    };
    const Shape shapes[] = {
        { "registry.txt", [](std::ofstream& out) { out << "[HKEY_CURRENT_USER\\Software\\Formulon]\n\"Huge\"=hex:00" << std::string(100 << 20, '0'); },
          "\"Stellen\"=dword:00000009" },
        { "Fln.ini", [](std::ofstream& out) {
             out << "[TAB_FORMEL]\r\nf(x)=x+1\r\n[MANY]\r\n";
             for (int i = 0; i < 1'000'000; ++i) out << "k" << i << "=1\r\n";
         }, "f(x)=2+3*4" },
        { "Fln.ini", [](std::ofstream& out) { out << "[" << std::string(50 << 20, 's') << "]\r\nk=1\r\n[TAB_FORMEL]\r\nf(x)=x+1\r\n"; },
          "f(x)=2+3*4" },
    };
    for (const Shape& shape : shapes) {
        const std::string file = m_settings.settings() + "/" + shape.name;
        SCOPED_TRACE(file);
        std::filesystem::remove_all(m_settings.settings());
        std::filesystem::create_directories(m_settings.settings());
        TempSettingsFolder::WriteAll(file + ".damaged", "an earlier copy");
        {
            std::ofstream out(file, std::ios::binary);
            shape.write(out);
        }
        const auto hostileSize = std::filesystem::file_size(file);
        m_messages.clear();
        ASSERT_TRUE(Start());
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(CString(file.c_str()).GetString()), std::wstring::npos) << CString(m_messages[0].c_str()).ToUtf8();
        EXPECT_NE(m_messages[0].find(L"too large"), std::wstring::npos);
        EXPECT_NE(m_messages[0].find(CString((file + ".damaged-1 ").c_str()).GetString()), std::wstring::npos)
            << "the copy the end makes is not named: " << CString(m_messages[0].c_str()).ToUtf8();
        Calculate(L"2+3*4");
        Page().m_nDigits = 9;
        Stop();
        EXPECT_EQ(m_messages.size(), 1u) << "the settings were saved without a word";
        EXPECT_EQ(TempSettingsFolder::ReadAll(file + ".damaged"), "an earlier copy");
        EXPECT_EQ(std::filesystem::file_size(file + ".damaged-1"), hostileSize);
        EXPECT_NE(TempSettingsFolder::ReadAll(file).find(shape.saved), std::string::npos);
        m_messages.clear();
        ASSERT_TRUE(Start());
        EXPECT_TRUE(m_messages.empty()) << CString(m_messages.empty() ? L"" : m_messages[0].c_str()).ToUtf8();
        EXPECT_EQ(FieldText(kFormulaField), L"2+3*4");
        Stop();
    }
}

// A last-content file without the Formula page's keys (another page's alone, or a damaged file read
// within its bounds, a few thousand keys or sections past them) leaves the page as a first start has
// it: the fields keep their values, "=" calculates without a word, and the end saves those values.
TEST_F(ProgramTest, ALastContentFileWithoutThePagesKeysLeavesThePageItsDefaults)
{
    const int fields[] = { kFormulaField, IDC_VALUE_A, IDC_VALUE_B, IDC_VALUE_C, IDC_VALUE_D, IDC_VALUE_E, IDC_VALUE_F, IDC_VALUE_G,
        IDC_VALUE_X, IDC_DIGITS, IDC_VALUE_XA, IDC_VALUE_XB };
    std::vector<CString> fresh;
    ASSERT_TRUE(Start());
    for (int field : fields)
        fresh.push_back(FieldText(field));
    Stop();
    ASSERT_FALSE(fresh[1].IsEmpty());

    std::string manyKeys = "[MANY]\r\n", manySections;
    for (size_t i = 0; i < kMaxProfileEntries + 2000; ++i)
        manyKeys += "k" + std::to_string(i) + "=1\r\n";
    for (size_t i = 0; i < kMaxProfileSections + 2000; ++i)
        manySections += "[s" + std::to_string(i) + "]\r\n";
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        { "another page's section alone", "[Settings]\nk=1\n" },
        { "keys past the bound", manyKeys + "[CONSTANTS]\r\nA=\r\n" },
        { "sections past the bound", manySections + "[CONSTANTS]\r\nA=\r\n" },
    };
    const std::string lastContent = m_settings.settings() + "/Fln.ini";
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::filesystem::remove_all(m_settings.settings());
        TempSettingsFolder::WriteAll(lastContent, file.text);
        ASSERT_TRUE(Start());
        for (size_t i = 0; i < std::size(fields); ++i)
            EXPECT_EQ(FieldText(fields[i]), fresh[i]) << "field " << fields[i];
        m_messages.clear();
        Page().SendMessage(WM_COMMAND, kEqualsKey);
        Pump();
        EXPECT_TRUE(m_messages.empty()) << CString(m_messages.empty() ? L"" : m_messages[0].c_str()).ToUtf8();
        Stop();
        // The file keeps the line ends it was written with.
        const std::string saved = TempSettingsFolder::ReadAll(lastContent);
        for (const std::string& line : { "\nA=" + fresh[1].ToUtf8(), "\nXA=" + fresh[10].ToUtf8() }) {
            const size_t at = saved.find(line);
            EXPECT_TRUE(at != std::string::npos && std::string("\r\n").find(saved[at + line.size()]) != std::string::npos)
                << line.substr(1) << " in " << saved.substr(0, 400);
        }
    }
}

// The Find and Replace dialogs' fields take 128 characters: what is typed past them is refused with
// the same word on the main window's status bar, although a combo box keeps its edit's notice.
TEST_F(ProgramTest, TheFindAndReplaceFieldsSayThatTheyRefusedTheCharactersPastTheirLimit)
{
    ASSERT_TRUE(Start());
    auto* scriptPage = dynamic_cast<CVBScriptView*>(m_app->GetScriptView());
    ASSERT_NE(scriptPage, nullptr);
    for (int index = 0; index < Frame().m_wndTab.GetTabCount(); ++index)
        if (Frame().m_wndTab.GetPage(index) == scriptPage)
            Frame().m_wndTab.ActivateTab(index);
    Pump();
    const struct {
        UINT command;
        int field;
    } cases[] = { { ID_EDIT_FIND, IDC_EDIT_FIND_TEXT }, { ID_EDIT_REPLACE, IDC_EDIT_FIND_TEXT }, { ID_EDIT_REPLACE, IDC_EDIT_REPLACE_TEXT } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        CString said;
        bool typed = false;
        SetModalLoopHook([&](HWND dialog) {
            HWND combo = ::GetDlgItem(dialog, c.field);
            if (typed || !combo)
                return;
            typed = true;
            HWND edit = ::GetWindow(combo, GW_CHILD);
            ::SetFocus(edit);
            ::SetWindowTextW(edit, std::wstring(127, L'x').c_str());
            ::SendMessageW(edit, EM_SETSEL, 127, 127);
            Frame().SetMessageText(L"Ready");
            for (const wchar_t* typedText : { L"y", L"z" }) {
                m_display->InjectKey(0, true, typedText);
                m_display->InjectKey(0, false);
                MSG message;
                while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                    if (!::IsDialogMessageW(dialog, &message)) {
                        ::TranslateMessage(&message);
                        ::DispatchMessageW(&message);
                    }
                }
            }
            said = Frame().m_wndStatusBar.GetPaneText(0);
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        scriptPage->SendMessage(WM_COMMAND, c.command);
        Pump();
        SetModalLoopHook({});
        EXPECT_TRUE(typed) << "no dialog";
        EXPECT_EQ(said, CString(L"Text cut to 128 characters, as many as the field takes."));
    }
}

// The panes are wider in all than the default window's status bar: the version pane runs past its
// end and its line is cut there. Where the pointer rests on it, the tip shows the whole line; a
// window wide enough to show it whole gives it no tip.
TEST_F(ProgramTest, TheVersionLineTheDefaultWindowCutsShowsWholeAsThePanesTip)
{
    ASSERT_TRUE(Start());
    SECCustomStatusBar& bar = Frame().m_wndStatusBar;
    const int index = bar.CommandToIndex(ID_INDICATOR_VERSION);
    const CString line = bar.GetPaneText(index);
    ASSERT_EQ(line.Left(1), CString(L"V"));
    const CRect shown = bar.ShownPaneRect(index);
    ASSERT_FALSE(shown.IsRectEmpty()) << "the default window shows nothing of the version pane";
    CPoint middle = shown.CenterPoint();
    bar.ClientToScreen(&middle);
    m_display->InjectMouseMove(middle);
    Pump();
    m_display->Advance(1000);
    Pump();
    TOOLINFO tool { sizeof tool };
    tool.hwnd = bar.m_hWnd;
    tool.uId = SECStatusBar::kPaneTool + static_cast<UINT_PTR>(index);
    wchar_t tip[128] = {};
    tool.lpszText = tip;
    HWND tips = nullptr;
    ::EnumWindows([](HWND window, LPARAM found) -> BOOL {
        wchar_t name[32];
        ::GetClassNameW(window, name, 32);
        if (std::wstring(name) != TOOLTIPS_CLASSW || !::IsWindowVisible(window))
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr) << "no tip over the version pane, " << shown.Width() << " pixels of it shown";
    ::SendMessageW(tips, TTM_GETTEXTW, std::size(tip), reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(CString(tip), line);

    // Wide enough for every pane: the line shows whole, with no tip.
    CRect frame;
    Frame().GetWindowRect(frame);
    Frame().SetWindowPos(nullptr, 0, 0, frame.Width() + 600, frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    Frame().RecalcLayout();
    Pump();
    EXPECT_FALSE(bar.CutsPaneText(index));
    EXPECT_EQ(bar.OnToolHitTest(bar.ShownPaneRect(index).CenterPoint(), nullptr), -1);
}

// Every field with a limit says on the status bar that it refused what was typed past it, as the
// formula field does: the interval fields take 8 characters, so "-0.000001" would lose its 1 unseen.
TEST_F(ProgramTest, EveryLimitedFieldSaysThatItRefusedTheCharactersPastItsLimit)
{
    ASSERT_TRUE(Start());
    struct Case {
        int page; // the tab
        int id;
        int limit;
        const wchar_t* text; // typed into the emptied field
        const wchar_t* taken;
        const wchar_t* what;
    };
    const std::wstring longFormula(1023, L'1'), longDates = L"d[" + std::wstring(1020, L'1') + L"]";
    const Case cases[] = {
        { 0, IDC_VALUE_XA, 8, L"-0.000001", L"-0.00000", L"field" },
        { 0, IDC_VALUE_XB, 8, L"0.0000001", L"0.000000", L"field" },
        { 0, IDC_VALUE_A, 16, L"1.00000000000000001", L"1.00000000000000", L"field" },
        { 0, IDC_VALUE_G, 16, L"-2.50000000000000001", L"-2.5000000000000", L"field" },
        { 0, IDC_VALUE_X, 16, L"0.12345678901234567", L"0.12345678901234", L"field" },
        { 0, kFormulaField, 1024, nullptr, nullptr, L"input line" },
        { 1, IDC_DATE_INPUT, 1024, nullptr, nullptr, L"input line" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Frame().m_wndTab.ActivateTab(c.page);
        Pump();
        CWnd* page = Frame().m_wndTab.GetPage(c.page);
        HWND field = ::GetDlgItem(page->m_hWnd, c.id);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(::SendMessageW(field, EM_GETLIMITTEXT, 0, 0), c.limit);
        // A long line is put there but for its last characters, which are typed.
        const std::wstring full = c.text ? c.text : (c.page == 0 ? longFormula : longDates) + L"23";
        const size_t typedFrom = c.text ? 0 : full.size() - 2;
        ::SetWindowTextW(field, full.substr(0, typedFrom).c_str());
        ::SetFocus(field);
        ::SendMessageW(field, EM_SETSEL, typedFrom, typedFrom);
        Frame().SetMessageText(L"Ready");
        Pump();
        for (wchar_t typed : full.substr(typedFrom)) {
            m_display->InjectKey(0, true, std::wstring(1, typed));
            m_display->InjectKey(0, false);
            Pump();
        }
        wchar_t text[1100] = {};
        ::GetWindowTextW(field, text, static_cast<int>(std::size(text)));
        EXPECT_EQ(std::wstring(text), c.taken ? std::wstring(c.taken) : full.substr(0, static_cast<size_t>(c.limit)));
        EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(0),
            CString(FormatWide(L"Text cut to %d characters, as many as the %ls takes.", c.limit, c.what)));
    }
}

// The messages the status bar's first pane cuts in the default window, the refusals of a paste
// among them, show whole as the pane's tip; a message that fits, the note of a cut paste, has none.
TEST_F(ProgramTest, AMessageTheStatusBarCutsShowsWholeAsThePanesTip)
{
    ASSERT_TRUE(Start());
    SECCustomStatusBar& bar = Frame().m_wndStatusBar;
    CRect pane;
    bar.GetItemRect(0, pane);
    ASSERT_FALSE(pane.IsRectEmpty());
    for (const wchar_t* message : { L"Nothing was pasted: the text on the clipboard is larger than 64 MB, as much as a paste takes.",
             L"Nothing was pasted: the program holding the clipboard did not hand over its text within 3 seconds." }) {
        SCOPED_TRACE(CString(message).ToUtf8());
        Frame().SetMessageText(message);
        Pump();
        TOOLINFO tool { sizeof tool };
        ASSERT_NE(bar.OnToolHitTest(pane.CenterPoint(), &tool), -1) << "no tip on the pane " << pane.Width() << " pixels wide";
        EXPECT_EQ(tool.hwnd, bar.m_hWnd);
        EXPECT_TRUE(::PtInRect(&tool.rect, pane.CenterPoint()));
        ASSERT_NE(tool.lpszText, LPSTR_TEXTCALLBACKW);
        EXPECT_EQ(CString(tool.lpszText), CString(message));
    }
    Frame().SetMessageText(L"Text cut to 1024 characters, as many as the input line takes.");
    Pump();
    EXPECT_EQ(bar.OnToolHitTest(pane.CenterPoint(), nullptr), -1) << "the note of a cut paste does not fit";
}

// A damaged last-content file raises nothing while the program starts: what can be read is loaded
// quietly, what cannot keeps the page's value, and the problems are reported once, after the window
// shows and the program is ready.
TEST_F(ProgramTest, ADamagedLastContentFileIsReportedOnceAfterTheWindowShows)
{
    std::filesystem::create_directories(m_settings.settings());
    TempSettingsFolder::WriteAll(m_settings.settings() + "/Fln.ini",
        "[TAB_FORMEL]\r\nf(x)=x+1\r\n[CONSTANTS]\r\nA=lots\r\nB=2.5\r\nX=3\r\nComma=many\r\nCommaTyp=sci\r\n"
        "[VERIFY]\r\nVerifyResult=1\r\n[TAB_DATEFORMEL]\r\nf=D<[01.01.2024]\r\n[FORMAT]\r\nDateFormat=9\r\n");
    std::vector<bool> shownWhenAsked;
    SetMessageBoxHandler([&](const wchar_t* text, const wchar_t*, UINT) {
        m_messages.emplace_back(text);
        CMainFrame* frame = m_app->GetMainFrame();
        shownWhenAsked.push_back(frame && frame->m_bReady && frame->IsWindowVisible());
        return IDOK;
    });
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(shownWhenAsked[0]);
    const std::wstring& report = m_messages[0];
    EXPECT_NE(report.find(L"Fln.ini"), std::wstring::npos) << report;
    for (const wchar_t* named : { L"\"A\"", L"\"Comma\"", L"\"CommaTyp\"", L"Date & Time" })
        EXPECT_NE(report.find(named), std::wstring::npos) << named << " in " << report;
    EXPECT_EQ(report.find(L"\"B\""), std::wstring::npos) << report;

    // The readable values are loaded, the damaged ones keep what the page had, nothing was calculated.
    EXPECT_EQ(FieldText(kFormulaField), L"x+1");
    EXPECT_EQ(FieldText(IDC_VALUE_B), L"2.5");
    EXPECT_EQ(FieldText(kFieldA), L"1");
    EXPECT_EQ(FieldText(kFieldX), L"3");
    EXPECT_EQ(FieldText(392), L"6");
    EXPECT_EQ(Page().m_nNumberFormat, NumberFormatFloating);
    EXPECT_TRUE(Page().m_bVerify);
    EXPECT_EQ(FieldText(kOutputLine), L"0.0000");
}

// "Load Content..." reads a damaged parameter file quietly: nothing is calculated while it loads
// (a new digit count used to calculate again), and what the page could not take is reported once,
// at the end.
TEST_F(ProgramTest, LoadContentNeverCalculatesAndReportsTheFilesProblemsOnceAtTheEnd)
{
    ASSERT_TRUE(Start());
    Calculate(L"2/3");
    const CString shown = FieldText(kOutputLine);
    const std::string path = m_settings.root() + "/damaged.fm";
    TempSettingsFolder::WriteAll(path, "[TAB_FORMEL]\nf(x)=x*7\n[CONSTANTS]\nComma=9\nA=1.5\nB=seven\nX=2\n");
    // The file dialog is answered with the file, as the user would type its name and press Enter.
    SetModalLoopHook([&](HWND dialog) {
        if (HWND name = GetDlgItem(dialog, edt1)) {
            SetWindowTextW(name, CString(path.c_str()));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        }
    });
    Frame().SendMessage(WM_COMMAND, ID_FILE_LOAD_CONTENT);
    Pump();

    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(L"\"B\" = \"seven\""), std::wstring::npos) << m_messages[0];
    EXPECT_EQ(FieldText(kOutputLine), shown) << "nothing was calculated";
    EXPECT_EQ(FieldText(kFormulaField), L"x*7");
    EXPECT_EQ(FieldText(392), L"9");
    EXPECT_EQ(FieldText(kFieldA), L"1.5");
    EXPECT_EQ(FieldText(IDC_VALUE_B), L"1");

    // A file that cannot be read says why and changes nothing.
    m_messages.clear();
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    Frame().SendMessage(WM_COMMAND, ID_FILE_LOAD_CONTENT);
    Pump();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(L"could not be loaded"), std::wstring::npos) << m_messages[0];
    EXPECT_EQ(FieldText(kFieldA), L"1.5");
    SetModalLoopHook({});
}

// A file that holds none of a page's own keys (the other page's file, only the sections both pages
// share, another program's sections, nothing, noise) is refused by every way in (the command line,
// the menu's "Load Content...", Ctrl+L): the user is told it holds nothing to load, the page keeps
// what it showed, and the end saves that, not an emptied page, as the last content.
TEST_F(ProgramTest, AFileWithNoneOfAPagesOwnKeysIsRefusedByEveryWayIn)
{
    std::string noise(4096, '\0');
    std::mt19937 random(82);
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const std::string formulaFile = "[INFO]\nName=1\nVersion=Formulon 4.2\n[TAB_FORMEL]\nf(x)=9*9\n[TAB_DERIVATION]\nf'(x)=0\n"
                                    "[PHYS_CONST]\nPC=1\n[CONSTANTS]\nA=8\nX=2\nComma=4\nCommaTyp=2\n[INTERVALL]\nXA=1\nXB=3\n"
                                    "[VERIFY]\nVerifyResult=1\n[CHECKS]\nViewTooltips=0\n";
    const std::string dateFile = "[INFO]\nName=1\nVersion=Formulon 4.2\n[TAB_DATEFORMEL]\nf=d[24.12.2026]\n[CHECKS]\nViewTooltips=0\n"
                                 "[FORMAT]\nDateFormat=2\n";
    struct Shape {
        const char* name;
        std::string text;
        std::optional<Target> ownedBy;
    };
    const Shape shapes[] = {
        { "christmas.fmd", dateFile, Target::DatePage },
        { "sample.fm", formulaFile, Target::FormulaPage },
        { "shared.fm", "[INFO]\nName=1\nVersion=Formulon 4.2\n[CHECKS]\nViewTooltips=0\n", std::nullopt },
        { "foreign.fm", "[Foo]\nbar=1\nf(x)=x\nf=d[1]\nDateFormat=2\n", std::nullopt },
        { "empty.fm", "", std::nullopt },
        { "noise.fm", noise, std::nullopt },
    };
    const std::pair<Target, Way> waysIn[] = { { Target::FormulaPage, Way::CommandLine }, { Target::FormulaPage, Way::Menu },
        { Target::FormulaPage, Way::CtrlL }, { Target::DatePage, Way::Menu }, { Target::DatePage, Way::CtrlL } };

    auto datePage = [this] { return dynamic_cast<CDlgCalendarView*>(m_app->GetCalendarView()); };
    // The last content: a calculated formula and A = 5, a date input in the month-first format, tooltips on.
    ASSERT_TRUE(Start());
    Calculate(L"123+4");
    SetFieldText(kFieldA, L"5");
    Page().m_bViewTooltips = TRUE;
    Frame().m_wndTab.ActivateTab(1);
    Pump();
    ::SetDlgItemTextW(datePage()->m_hWnd, IDC_DATE_INPUT, L"d[1.1.2000]");
    datePage()->UpdateData(TRUE);
    Frame().SendMessage(WM_COMMAND, ID_DATE_FORMAT_MONTH_FIRST);
    datePage()->m_bViewTooltips = TRUE;
    Frame().m_wndTab.ActivateTab(0);
    Pump();
    Stop();
    const std::string lastContentPath = m_settings.settings() + "/Fln.ini";
    const std::string lastContent = TempSettingsFolder::ReadAll(lastContentPath);
    ASSERT_NE(lastContent.find("f(x)=123+4"), std::string::npos) << lastContent;

    for (const Shape& shape : shapes) {
        for (const auto& [target, way] : waysIn) {
            if (shape.ownedBy == target)
                continue;
            SCOPED_TRACE(testing::Message() << shape.name << (target == Target::FormulaPage ? " on the Formula page" : " on the Date & Time page")
                                            << (way == Way::CommandLine ? " from the command line" : way == Way::Menu ? " from the menu" : " by Ctrl+L"));
            TempSettingsFolder::WriteAll(lastContentPath, lastContent);
            const std::string path = m_settings.root() + "/" + shape.name;
            TempSettingsFolder::WriteAll(path, shape.text);
            m_messages.clear();
            ASSERT_TRUE(StartAndLoad(target, way, path));
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_NE(m_messages[0].find(CString((path + " holds nothing to load.").c_str()).GetString()), std::wstring::npos)
                << CString(m_messages[0].c_str()).ToUtf8();
            EXPECT_EQ(FieldText(kFormulaField), L"123+4");
            EXPECT_EQ(FieldText(kFieldA), L"5");
            EXPECT_TRUE(Page().m_bViewTooltips);
            wchar_t input[64] {};
            ::GetDlgItemTextW(datePage()->m_hWnd, IDC_DATE_INPUT, input, 64);
            EXPECT_EQ(CString(input).ToUtf8(), "d[1.1.2000]");
            EXPECT_EQ(datePage()->m_nDateFormat, CDlgCalendarView::DateFormat::MonthDayYearSlashes);
            EXPECT_TRUE(datePage()->m_bViewTooltips);
            Stop();
            const std::string saved = TempSettingsFolder::ReadAll(lastContentPath);
            for (const char* kept : { "f(x)=123+4", "A=5", "f=d[1.1.2000]", "DateFormat=3" })
                EXPECT_NE(saved.find(kept), std::string::npos) << kept << " in\n" << saved;
        }
    }
}

// What the pages hold as they would save it, "formula SECTION/key" and "date SECTION/key", with
// the text of each page's input line; and the same of a last-content file, "SECTION/key".
using PageState = std::map<std::string, std::string>;
void AddState(PageState& state, const CIniFile& ini, const std::string& prefix)
{
    for (const CIniFile::Section& section : ini.GetSections())
        for (size_t i = 0; section.name != L"INFO" && i < section.keys.size(); ++i)
            state[prefix + section.name.ToUtf8() + "/" + section.keys[i].ToUtf8()] = section.values[i].ToUtf8();
}

// A load that cannot read its file, or takes nothing from it, changes nothing; one that takes part
// changes only what it took. Both pages, by every way in (the command line, the menu's "Load
// Content...", Ctrl+L), for every kind of failure: every field of both pages after the load, and
// the last content the end saves, hold what they held before but for what the load took.
TEST_F(ProgramTest, ALoadChangesOnlyWhatItTookByEveryWayIn)
{
    namespace fs = std::filesystem;
    auto datePage = [this] { return dynamic_cast<CDlgCalendarView*>(m_app->GetCalendarView()); };
    auto pageState = [&] {
        CIniFile formula, date;
        PutFormulaPageContent(formula, CFormulaPageFile::ContentOf(Page()));
        CDateFile::Put(date, CDateFile::ContentOf(*datePage()));
        PageState state;
        AddState(state, formula, "formula ");
        AddState(state, date, "date ");
        state["formula line"] = FieldText(kFormulaField).ToUtf8();
        wchar_t input[2048] {};
        ::GetDlgItemTextW(datePage()->m_hWnd, IDC_DATE_INPUT, input, 2048);
        state["date line"] = CString(input).ToUtf8();
        return state;
    };
    // The last-content file the pages' state makes: the Date & Time page's "CHECKS" is the one kept.
    auto savedState = [](const PageState& pages) {
        PageState saved;
        for (const auto& [key, value] : pages)
            if (key.find('/') != std::string::npos && !key.starts_with("formula CHECKS/"))
                saved[key.substr(key.find(' ') + 1)] = value;
        return saved;
    };

    // The last content: a calculated formula with A = 3 and B = 2, a physical constant, x, digits,
    // an interval, the check and a number format; a date input in the day/month/year format.
    ASSERT_TRUE(Start());
    SetFieldText(kFieldA, L"3");
    SetFieldText(IDC_VALUE_B, L"2");
    Calculate(L"x*x+A");
    Page().SendMessage(WM_COMMAND, IDC_PHYS_SELECT);
    Page().SendMessage(WM_COMMAND, 6001);
    SetFieldText(kFieldX, L"0.5");
    SetFieldText(IDC_DIGITS, L"4");
    SetFieldText(IDC_VALUE_XA, L"-1");
    SetFieldText(IDC_VALUE_XB, L"2");
    Page().m_bVerify = TRUE;
    Page().m_nNumberFormat = static_cast<NumberFormatMode>(2);
    Frame().m_wndTab.ActivateTab(1);
    Pump();
    ::SetDlgItemTextW(datePage()->m_hWnd, IDC_DATE_INPUT, L"d[1.1.2000]");
    datePage()->UpdateData(TRUE);
    Frame().SendMessage(WM_COMMAND, ID_DATE_FORMAT_DAY_FIRST);
    Stop();
    const std::string lastContentPath = m_settings.settings() + "/Fln.ini";
    const std::string lastContent = TempSettingsFolder::ReadAll(lastContentPath);
    ASSERT_TRUE(Start());
    const PageState before = pageState();
    Stop();
    ASSERT_EQ(before.at("formula TAB_FORMEL/f(x)"), "x*x+A");
    ASSERT_EQ(before.at("formula CONSTANTS/B"), "2");
    ASSERT_EQ(before.at("date FORMAT/DateFormat"), "2");

    const std::string longInput(1100, '1');
    struct Shape {
        const char* name;
        std::optional<Target> only; // none: for both pages
        std::function<void(const std::string& path)> make; // what stands at the path the user names
        const wchar_t* told;                                // the start of the box's text
        const wchar_t* why;                                 // and the cause it names
        PageState changes;                                  // what the load changes
        const char* path = nullptr;                         // the path named, when not the test's own
        bool deletedBeforeEnter = false;
        bool onlyNamed = false; // only on the command line: the file dialog opens a folder it is given
    };
    auto write = [](std::string text) { return [text](const std::string& path) { TempSettingsFolder::WriteAll(path, text); }; };
    const auto nothing = [](const std::string&) {};
    const wchar_t *unread = L"The content could not be loaded. ", *none = L"Nothing of ", *part = L"Some values of ";
    const Shape shapes[] = {
        { "a missing file", std::nullopt, nothing, unread, L" was not found.", {} },
        { "a FIFO", std::nullopt, [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, unread,
            L" is not a regular file", {} },
        { "/dev/zero", std::nullopt, nothing, unread, L"/dev/zero is not a regular file", {}, "/dev/zero" },
        { "a folder", std::nullopt, [](const std::string& path) { fs::create_directory(path); }, unread, L" is a folder, not a file.", {},
            nullptr, false, true },
        { "a file deleted before Enter", std::nullopt, write("[CONSTANTS]\nA=9\n[FORMAT]\nDateFormat=3\n"), unread, L" was not found.", {},
            nullptr, true },
        { "a number that is none", Target::FormulaPage, write("[CONSTANTS]\nB=abc\n"), none, L"\n\"B\" = \"abc\"", {} },
        { "a number out of range", Target::FormulaPage, write("[CONSTANTS]\nB=1e999\n"), none, L"\n\"B\" = \"1e999\"", {} },
        { "a number format that is none", Target::FormulaPage, write("[CONSTANTS]\nCommaTyp=abc\n"), none, L"\n\"CommaTyp\" = \"abc\"", {} },
        { "a check that is none", Target::FormulaPage, write("[VERIFY]\nVerifyResult=x\n"), none, L"\n\"VerifyResult\" = \"x\"", {} },
        { "a date format out of range", Target::DatePage, write("[FORMAT]\nDateFormat=9\n"), none, L"\n\"DateFormat\" = \"9\"", {} },
        { "an input too long beside a switch", Target::DatePage, write("[TAB_DATEFORMEL]\nf=" + longInput + "\n[CHECKS]\nViewTooltips=0\n"),
            none, L"\n\"f\" = \"1111", {} },
        { "a constant and one that is none", Target::FormulaPage, write("[CONSTANTS]\nA=7\nB=abc\n"), part, L"\n\"B\" = \"abc\"",
            { { "formula CONSTANTS/A", "7" } } },
        { "an interval end, one that is none, and the switch", Target::FormulaPage,
            write("[INTERVALL]\nXA=-5\nXB=x\n[CHECKS]\nViewTooltips=0\n"), part, L"\n\"XB\" = \"x\"",
            { { "formula INTERVALL/XA", "-5" }, { "formula CHECKS/ViewTooltips", "0" } } },
        { "a date format and a switch that is none", Target::DatePage, write("[FORMAT]\nDateFormat=3\n[CHECKS]\nViewTooltips=yes\n"), part,
            L"\n\"ViewTooltips\" = \"yes\"", { { "date FORMAT/DateFormat", "3" } } },
        { "an input and a date format that is none", Target::DatePage, write("[TAB_DATEFORMEL]\nf=d[24.12.2026]\n[FORMAT]\nDateFormat=0\n"),
            part, L"\n\"DateFormat\" = \"0\"", { { "date TAB_DATEFORMEL/f", "d[24.12.2026]" }, { "date line", "d[24.12.2026]" } } },
    };
    const std::pair<Target, Way> waysIn[] = { { Target::FormulaPage, Way::CommandLine }, { Target::FormulaPage, Way::Menu },
        { Target::FormulaPage, Way::CtrlL }, { Target::DatePage, Way::Menu }, { Target::DatePage, Way::CtrlL } };
    for (const Shape& shape : shapes) {
        for (const auto& [target, way] : waysIn) {
            if ((shape.only && shape.only != target) || (shape.deletedBeforeEnter && way == Way::CommandLine)
                || (shape.onlyNamed && way != Way::CommandLine))
                continue;
            SCOPED_TRACE(testing::Message() << shape.name << (target == Target::FormulaPage ? " on the Formula page" : " on the Date & Time page")
                                            << (way == Way::CommandLine ? " from the command line" : way == Way::Menu ? " from the menu" : " by Ctrl+L"));
            TempSettingsFolder::WriteAll(lastContentPath, lastContent);
            const std::string path = shape.path ? shape.path : m_settings.root() + "/loaded.fm";
            if (!shape.path) {
                fs::remove_all(path);
                ASSERT_NO_FATAL_FAILURE(shape.make(path));
            }
            m_messages.clear();
            ASSERT_TRUE(StartAndLoad(target, way, path, [&] {
                if (shape.deletedBeforeEnter)
                    fs::remove(path);
            }));
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0].find(shape.told), 0u) << CString(m_messages[0].c_str()).ToUtf8();
            EXPECT_NE(m_messages[0].find(CString(path.c_str()).GetString()), std::wstring::npos) << CString(m_messages[0].c_str()).ToUtf8();
            EXPECT_NE(m_messages[0].find(shape.why), std::wstring::npos) << CString(m_messages[0].c_str()).ToUtf8();
            PageState expected = before;
            for (const auto& [key, value] : shape.changes)
                expected[key] = value;
            EXPECT_EQ(pageState(), expected);
            Stop();
            CIniFile saved;
            saved.ReadFile(CString(lastContentPath.c_str()));
            PageState savedFile;
            AddState(savedFile, saved, "");
            EXPECT_EQ(savedFile, savedState(expected));
        }
    }
}

// The files keep only a physical constant's value: after a restart, or a parameter file's load, the
// page names the constant that value belongs to, and its button inserts that name; a value that is
// no constant's keeps the page's first name.
TEST_F(ProgramTest, AKeptPhysicalConstantComesBackWithItsOwnName)
{
    const struct {
        UINT menuEntry;
        const wchar_t* name;
    } chosen[] = { { 6001, L"_c" }, { 6044, L"_G_S" }, { 6009, L"_m_e_kg" }, { 6033, L"_g" } };
    for (const auto& c : chosen) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        ASSERT_TRUE(Start());
        Page().SendMessage(WM_COMMAND, IDC_PHYS_SELECT);
        Page().SendMessage(WM_COMMAND, c.menuEntry);
        const CString value = FieldText(IDC_PHYS_VALUE);
        ASSERT_EQ(FieldText(IDC_PHYS_NAME), CString(c.name) + L" = ");
        Stop();
        ASSERT_TRUE(Start());
        EXPECT_EQ(FieldText(IDC_PHYS_NAME), CString(c.name) + L" = ");
        EXPECT_EQ(FieldText(IDC_PHYS_VALUE).Trim(), CString(value).Trim());
        SetFieldText(kFormulaField, L"");
        Page().SendMessage(WM_COMMAND, IDC_PHYS_NAME);
        EXPECT_EQ(FieldText(kFormulaField), c.name);
        Stop();
    }
    const struct {
        const char* value;
        const wchar_t* name;
    } files[] = { { "2.997925E+08", L"_c" }, { " 1.170000E-001", L"_G_S" }, { "1.5", L"_g" }, { "light", L"_g" } };
    ASSERT_TRUE(Start());
    for (const auto& f : files) {
        SCOPED_TRACE(f.value);
        const std::string path = m_settings.root() + "/constant.fm";
        TempSettingsFolder::WriteAll(path, std::string("[PHYS_CONST]\nPC=") + f.value + "\n");
        ASSERT_EQ(CFormulaPageFile::Load(Page(), CString(path.c_str())), ContentLoad::Whole);
        EXPECT_EQ(FieldText(IDC_PHYS_NAME), CString(f.name) + L" = ");
    }
}

// A formula longer than the input line takes, from the last content or from a parameter file named
// on the command line, is cut to it at start and the status bar says so once the window shows; the
// cut formula is what the program keeps, so the next start reads no more.
TEST_F(ProgramTest, AFormulaLongerThanTheInputLineTakesIsCutAtStartAndTheStatusBarSaysSo)
{
    std::filesystem::create_directories(m_settings.settings());
    const std::string longFormula = "1+" + std::string(200'000, '2');
    TempSettingsFolder::WriteAll(m_settings.settings() + "/Fln.ini", "[TAB_FORMEL]\r\nf(x)=" + longFormula + "\r\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Page().GetDlgItem(kFormulaField)->GetWindowText(), CString(longFormula.substr(0, kLongestFormula).c_str()));
    EXPECT_EQ(Page().m_strFormula.GetLength(), kLongestFormula);
    const CString status = Frame().m_wndStatusBar.GetPaneText(0);
    EXPECT_NE(status.Find(L"The formula in "), -1) << status.GetString();
    EXPECT_NE(status.Find(L"Fln.ini was cut to 1024 characters"), -1) << status.GetString();
    Stop();
    EXPECT_LT(std::filesystem::file_size(m_settings.settings() + "/Fln.ini"), 4096u) << "the long formula was kept";

    const std::string path = m_settings.root() + "/long.fm";
    TempSettingsFolder::WriteAll(path, "[TAB_FORMEL]\nf(x)=x\n[TAB_DERIVATION]\nf'(x)=" + longFormula + "\n");
    ASSERT_TRUE(Start({ CString(path.c_str()) }));
    EXPECT_EQ(FieldText(kFormulaField), L"x");
    EXPECT_EQ(Page().m_strDerivative.GetLength(), kLongestFormula);
    EXPECT_NE(Frame().m_wndStatusBar.GetPaneText(0).Find(L"The derivative in " + CString(path.c_str()) + L" was cut"), -1)
        << Frame().m_wndStatusBar.GetPaneText(0).GetString();
}

// A parameter file named on the command line is loaded into the Formula page after its last
// content; one that cannot be read is reported once the window shows.
TEST_F(ProgramTest, AParameterFileNamedOnTheCommandLineIsLoaded)
{
    const std::string path = m_settings.root() + "/start.fm";
    TempSettingsFolder::WriteAll(path, "[TAB_FORMEL]\nf(x)=cos(x)*B\n[CONSTANTS]\nB=0.5\nComma=3\n");
    ASSERT_TRUE(Start({ L"-f", CString(path.c_str()) }));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(FieldText(kFormulaField), L"cos(x)*B");
    EXPECT_EQ(FieldText(IDC_VALUE_B), L"0.5");
    EXPECT_EQ(FieldText(392), L"3");
    EXPECT_TRUE(m_app->m_bFormulaOnly);
    Stop();

    ASSERT_TRUE(Start({ CString((m_settings.root() + "/missing.fm").c_str()) }));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(L"missing.fm"), std::wstring::npos) << m_messages[0];
    EXPECT_EQ(FieldText(kFormulaField), L"cos(x)*B") << "the last content stays";
}

// With the speech engine but no sound output, "Output to Voice" says once that speech is unavailable
// and stays off; speech switched on from the settings goes off at the first result, which shows.
TEST_F(ProgramTest, SpeechWithoutASoundOutputSaysSoOnceAndStaysOff)
{
    AudioOpener previous = SetSpeechAudioOpener([](int, std::string& error) -> std::unique_ptr<AudioOutput> {
        error = "no sound device";
        return nullptr;
    });
    ASSERT_TRUE(Start());
    if (!Frame().IsSpeechAvailable()) {
        SetSpeechAudioOpener(std::move(previous));
        GTEST_SKIP() << "the speech engine's voice data is not installed";
    }
    Frame().SendMessage(WM_COMMAND, ID_OUTPUT_VOICE);
    Pump();
    EXPECT_FALSE(Frame().m_bSpeech);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(L"Speech is unavailable"), std::wstring::npos) << m_messages[0];

    m_messages.clear();
    Frame().m_bSpeech = TRUE;
    Calculate(L"6*7");
    Calculate(L"6*8");
    EXPECT_EQ(FieldText(kOutputLine).Left(3), L"48.") << "the result, not an error text";
    EXPECT_FALSE(Frame().m_bSpeech);
    EXPECT_EQ(m_messages.size(), 1u);
    SetSpeechAudioOpener(std::move(previous));
}

TEST_F(ProgramTest, TheParameterFileCarriesThePageAsItWasTyped)
{
    ASSERT_TRUE(Start());
    Calculate(L"sin(x)*B");
    SetFieldText(kFieldA, L"1E-3");
    SetFieldText(kFieldX, L"0.250");
    CString path = CString((m_settings.root() + "/page.fm").c_str());
    CFormulaPageFile::Save(Page(), path);
    EXPECT_FALSE(std::filesystem::exists(m_settings.root() + "/.formulon-lock")) << "nothing is left beside the user's file";

    Calculate(L"cos(x)");
    SetFieldText(kFieldA, L"7");
    SetFieldText(kFieldX, L"1");
    ASSERT_EQ(CFormulaPageFile::Load(Page(), path), ContentLoad::Whole);
    EXPECT_EQ(FieldText(kFormulaField), L"sin(x)*B");
    EXPECT_EQ(FieldText(kFieldA), L"1E-3");
    EXPECT_EQ(FieldText(kFieldX), L"0.250");
    EXPECT_EQ(CFormulaPageFile::Load(Page(), CString((m_settings.root() + "/missing.fm").c_str())), ContentLoad::Unreadable);
    EXPECT_EQ(FieldText(kFieldA), L"1E-3");
}

// Ctrl+C, V, X and Z act on the edit field that has the focus; on the formula when a key has it.
TEST_F(ProgramTest, EditKeysActOnTheFocusedField)
{
    ASSERT_TRUE(Start());
    auto chord = [&](unsigned key) {
        m_display->InjectKey(VK_CONTROL, true);
        m_display->InjectKey(key, true);
        m_display->InjectKey(key, false);
        m_display->InjectKey(VK_CONTROL, false);
        Pump();
    };
    SetFieldText(kFormulaField, L"sin(x)");
    SetFieldText(kFieldA, L"1.5");
    m_display->SetClipboardText("2.75");
    SetFocus(Field(kFieldA));
    SendMessageW(Field(kFieldA), EM_SETSEL, 0, -1);
    chord('V');
    EXPECT_EQ(FieldText(kFieldA), L"2.75");
    EXPECT_EQ(FieldText(kFormulaField), L"sin(x)");
    chord('Z');
    EXPECT_EQ(FieldText(kFieldA), L"1.5");
    SendMessageW(Field(kFieldA), EM_SETSEL, 0, 2);
    chord('X');
    EXPECT_EQ(FieldText(kFieldA), L"5");
    EXPECT_EQ(m_display->ClipboardText(), std::optional<std::string>("1."));
    SetFocus(Field(kFieldX));
    SendMessageW(Field(kFieldX), EM_SETSEL, 0, 0);
    chord('C');
    EXPECT_EQ(m_display->ClipboardText(), std::optional<std::string>("1.")) << "nothing selected in x: nothing copied";
    EXPECT_EQ(FieldText(kFormulaField), L"sin(x)");

    // On a key the commands go to the formula, whose copy takes it whole.
    SetFocus(GetDlgItem(Page().m_hWnd, 109));
    chord('C');
    EXPECT_EQ(m_display->ClipboardText(), std::optional<std::string>("sin(x)"));
    SendMessageW(Field(kFormulaField), EM_SETSEL, 6, 6);
    chord('V');
    EXPECT_EQ(FieldText(kFormulaField), L"sin(x)sin(x)");
    EXPECT_EQ(FieldText(kFieldA), L"5");
}

// F10, like Alt alone, puts the menu bar into its keyboard mode; neither opens the window menu.
TEST_F(ProgramTest, F10EntersTheMenuBarAsAltDoes)
{
    ASSERT_TRUE(Start());
    auto* menuBar = dynamic_cast<SECMenuBar*>(Frame().GetControlBar(AFX_IDW_CONTROLBAR_LAST));
    ASSERT_NE(menuBar, nullptr);
    auto popupShown = [] { return IsWindowVisible(FindWindowW(L"#32768", nullptr)) != FALSE; };
    for (unsigned key : { unsigned(VK_MENU), unsigned(VK_F10) }) {
        m_display->InjectKey(key, true);
        m_display->InjectKey(key, false);
        Pump();
        EXPECT_TRUE(menuBar->IsKeyboardMode()) << "key " << key;
        EXPECT_FALSE(popupShown()) << "key " << key;
        m_display->InjectKey(VK_ESCAPE, true);
        m_display->InjectKey(VK_ESCAPE, false);
        Pump();
        EXPECT_FALSE(menuBar->IsKeyboardMode()) << "key " << key;
    }
}

TEST_F(ProgramTest, ClosingWithAChangedScriptAsksFirst)
{
    ASSERT_TRUE(Start());
    auto* document = dynamic_cast<CFlnDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    document->m_edit.SetModified(TRUE);
    HWND frame = Frame().m_hWnd;

    m_answer = IDCANCEL;
    Frame().SendMessage(WM_CLOSE);
    Pump();
    ASSERT_TRUE(IsWindow(frame));
    ASSERT_EQ(m_messages.size(), 1u);

    // Save, with the script page's save dialog cancelled: the program stays.
    auto* scriptPage = dynamic_cast<CVBScriptView*>(m_app->GetScriptView());
    ASSERT_NE(scriptPage, nullptr);
    int prompts = 0;
    scriptPage->SetFilePrompt([&](CString&, UINT, BOOL) { return ++prompts, FALSE; });
    m_answer = IDYES;
    Frame().SendMessage(WM_CLOSE);
    Pump();
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_EQ(prompts, 1);

    int saved = 0;
    document->SetScriptSaver([&] {
        document->m_edit.SetModified(FALSE);
        return ++saved, TRUE;
    });
    Frame().SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(ProgramTest, ClosingWithoutSavingTheScriptQuits)
{
    ASSERT_TRUE(Start());
    dynamic_cast<CFlnDoc*>(Frame().GetActiveDocument())->m_edit.SetModified(TRUE);
    HWND frame = Frame().m_hWnd;
    m_answer = IDNO;
    Frame().SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(m_messages.size(), 1u) << "asked once";
    EXPECT_TRUE(std::filesystem::exists(m_settings.settings() + "/Fln.ini"));
}

TEST_F(ProgramTest, TheAboutBoxShowsTheVersionOverTheMainWindow)
{
    ASSERT_TRUE(Start());
    CString version;
    CRect box, frame;
    Frame().GetWindowRect(&frame);
    SetModalLoopHook([&](HWND dialog) {
        wchar_t text[256] = {};
        GetDlgItemTextW(dialog, IDC_ABOUT_VERSION, text, 256);
        version = text;
        GetWindowRect(dialog, &box);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    Frame().SendMessage(WM_COMMAND, ID_APP_ABOUT);
    SetModalLoopHook({});
    EXPECT_EQ(version.Left(10), L"V4.2.0.0  ");
    EXPECT_LE(std::abs(box.CenterPoint().x - frame.CenterPoint().x), 1);
    EXPECT_LE(std::abs(box.CenterPoint().y - frame.CenterPoint().y), 1);
}

TEST_F(ProgramTest, CarriesTheTextsOfItsCommandsAndTheLinkProperties)
{
    ASSERT_TRUE(Start());
    CString text;
    text.LoadString(ID_FILE_LOAD_CONTENT);
    EXPECT_EQ(text, L"Load Edit Content\nLoad Edit Content");
    text.LoadString(ID_FILE_SAVE_CONTENT);
    EXPECT_EQ(text, L"Save Edit Content\nSave Edit Content");
    HMENU menu = LoadMenuW(m_app->m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    wchar_t item[64] = {};
    GetMenuStringW(menu, ID_FONT_BOLD, item, 64, MF_BYCOMMAND);
    DestroyMenu(menu);
    EXPECT_EQ(CString(item), L"Font &Bold");

    // The About box's link: its "Properties" shows the link in the program's own sheet and page.
    CString caption, shownText;
    int modal = 0;
    SetModalLoopHook([&](HWND dialog) {
        if (++modal == 1) {
            SendDlgItemMessageW(dialog, IDC_ABOUT_WEBPAGE, WM_COMMAND, CHLinkCtrl::ID_LINK_PROPERTIES, 0);
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
            return;
        }
        wchar_t buffer[128] = {};
        GetWindowTextW(dialog, buffer, 128);
        caption = buffer;
        for (HWND page = GetWindow(dialog, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
            if (GetDlgItem(page, IDC_LINK_TEXT)) {
                GetDlgItemTextW(page, IDC_LINK_TEXT, buffer, 128);
                shownText = buffer;
            }
        }
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    Frame().SendMessage(WM_COMMAND, ID_APP_ABOUT);
    SetModalLoopHook({});
    EXPECT_EQ(modal, 2) << "the properties sheet was shown";
    EXPECT_EQ(caption, L"Properties");
    EXPECT_EQ(shownText, L"Visit Formulon's Webpage");
    EXPECT_TRUE(m_messages.empty());
}

// Started by the bus for a client, the program serves that client alone and never lingers: it ends
// at once without a bus or beside too many others like it, after a short while when no client
// comes for its object, and when its bus goes away.
TEST_F(ProgramTest, AProgramStartedForAutomationNeverLingers)
{
    // Slots of the test's own: programs of other tests running beside it keep theirs.
    std::filesystem::create_directories(m_settings.root() + "/runtime");
    std::filesystem::permissions(m_settings.root() + "/runtime", std::filesystem::perms::owner_all);
    ScopedEnv runtime("XDG_RUNTIME_DIR", m_settings.root() + "/runtime");
    // Ends a start, with what its end posted.
    auto end = [this] {
        m_app.reset();
        Pump();
        m_quitPosted = false;
    };
    EXPECT_FALSE(Start({ L"-Automation" })) << "no bus to serve on";
    end();

    std::optional<PrivateBus> bus(std::in_place);
    ASSERT_TRUE(bus->running());
    // Waits on the bus and the system's clock as the program's loop would: idle first, then wait.
    auto waitForQuit = [this] {
        return WaitUntil([this] { return m_quitPosted; }, kWaitLimit, [this] {
            m_app->OnIdle(0);
            PumpWaitSources(20);
            Pump();
        });
    };
    m_app = std::make_unique<CFlnApp>(std::vector<CString> { L"formulon", L"-Automation" });
    m_app->m_nAutomationIdleMilliseconds = 300;
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    // A start that took longer than the idle time ends nothing: the time counts from the first wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PumpWaitSources(0);
    Pump();
    EXPECT_FALSE(m_quitPosted) << "the time counted before the program waited";
    m_app->OnIdle(0);
    m_display->Advance(60000);
    EXPECT_FALSE(m_quitPosted) << "the display's clock counts";
    EXPECT_TRUE(waitForQuit()) << "no client came";
    end();

    // A client's request that waits unread when the idle time ends is served: it is the request the
    // bus started the program for. The client stays on the bus until the test lets it go, so that
    // its leaving cannot be what ends the program.
    m_app = std::make_unique<CFlnApp>(std::vector<CString> { L"formulon", L"-Automation" });
    m_app->m_nAutomationIdleMilliseconds = 0;
    ASSERT_TRUE(m_app->InitInstance());
    sd_bus* client = nullptr;
    ASSERT_GE(OpenUserBus(&client), 0);
    sd_bus_message* request = nullptr;
    ASSERT_GE(SessionBus().message_new_method_call(client, &request, "org.formulon.FLN.Application", "/FLN/Application",
                                                   "org.formulon.Automation.ClassObject", "CreateInstance"), 0);
    uint64_t cookie = 0;  // asked for, the call expects its reply
    EXPECT_GE(SessionBus().send(client, request, &cookie), 0);
    EXPECT_GE(SessionBus().flush(client), 0);  // a new connection sends once it has said hello
    SessionBus().message_unref(request);
    // The connection is readable for the bus's own signals too: the call itself must be there.
    ASSERT_TRUE(WaitUntil([] { return HasUnreadLocalServerCall(); })) << "the request did not arrive";
    m_app->OnIdle(0);
    PumpWaitSources(20);
    Pump();
    EXPECT_FALSE(m_quitPosted) << "the program ended with a request waiting";
    std::string made;
    EXPECT_TRUE(WaitUntil([&] {
        sd_bus_message* reply = nullptr;
        const char* path = nullptr;
        if (SessionBus().process(client, &reply) > 0 && reply && SessionBus().message_read(reply, "o", &path) >= 0)
            made = path;
        SessionBus().message_unref(reply);
        return !made.empty();
    })) << "no reply came";
    EXPECT_EQ(made, "/FLN/Application/1");
    SessionBus().flush_close_unref(client);
    EXPECT_TRUE(waitForQuit()) << "the client left";
    end();

    ASSERT_TRUE(Start({ L"-Automation" }));
    bus.reset();
    EXPECT_TRUE(waitForQuit()) << "the bus went away";
    end();

    // Every slot for programs without a window is taken (here by another thread).
    bus.emplace();
    std::promise<void> held, release;
    std::thread holder([&] {
        std::vector<std::unique_ptr<CMutex>> slots;
        for (int slot = 0; slot < CFlnApp::kMaxWindowlessInstances; ++slot) {
            slots.push_back(std::make_unique<CMutex>(FALSE, CString(FormatWide(L"formulon-automation-%d", slot).c_str())));
            slots.back()->Lock(0);
        }
        held.set_value();
        release.get_future().wait();
        for (auto& slot : slots)
            slot->Unlock();
    });
    held.get_future().wait();
    EXPECT_FALSE(Start({ L"-Automation" })) << "as many programs as may run already do";
    release.set_value();
    holder.join();
}

class Automation : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        ASSERT_EQ(CoCreateInstance(CLSID_FlnApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(m_object.Receive())), S_OK);
        m_driver.AttachDispatch(m_object.get(), FALSE);
    }
    void TearDown() override { m_driver.DetachDispatch(); }

    double Result(double x)
    {
        double result = 0;
        static const BYTE params[] = VTS_R8;
        m_driver.InvokeHelper(5, DISPATCH_METHOD, VT_R8, &result, params, x);
        return result;
    }

    ComPtr<IDispatch> m_object;
    COleDispatchDriver m_driver;
};

TEST_F(Automation, SetsAndEvaluatesTheFormulaPagesFormula)
{
    static const BYTE text[] = VTS_BSTR;
    m_driver.InvokeHelper(4, DISPATCH_METHOD, VT_EMPTY, nullptr, text, L"x^2+1");
    EXPECT_EQ(FieldText(kFormulaField), L"x^2+1");
    CString formula;
    m_driver.GetProperty(1, VT_BSTR, &formula);
    EXPECT_EQ(formula, L"x^2+1");
    EXPECT_EQ(Result(2), 5);
    EXPECT_EQ(Result(-3), 10);

    m_driver.SetProperty(1, VT_BSTR, L"A*x");
    m_driver.InvokeHelper(3, DISPATCH_METHOD, VT_BSTR, &formula, nullptr);
    EXPECT_EQ(formula, L"A*x");
    SetFieldText(kFieldA, L"4");
    EXPECT_EQ(Result(2), 8);

    // A formula typed but not yet calculated is the one evaluated.
    SetFieldText(kFormulaField, L"x/2");
    EXPECT_EQ(Result(3), 1.5);

    CString name;
    m_driver.InvokeHelper(2, DISPATCH_METHOD, VT_BSTR, &name, nullptr);
    EXPECT_EQ(name, L"FLN");
    short count = 0;
    double scaled = 0;
    static const BYTE ex[] = VTS_R8 VTS_PI2;
    m_driver.InvokeHelper(6, DISPATCH_METHOD, VT_R8, &scaled, ex, 3.0, &count);
    EXPECT_EQ(scaled, 30);
    EXPECT_EQ(count, 10);
}

TEST_F(Automation, AFormulaTooLongForTheWindowIsRefusedWithAClearError)
{
    static const BYTE text[] = VTS_BSTR;
    m_driver.InvokeHelper(4, DISPATCH_METHOD, VT_EMPTY, nullptr, text, L"x+1");
    const std::wstring longest = L"1" + std::wstring(CApplication::MaxFormulaLength - 1, L'0');
    m_driver.InvokeHelper(4, DISPATCH_METHOD, VT_EMPTY, nullptr, text, longest.c_str());
    EXPECT_EQ(Page().m_strFormula.GetLength(), static_cast<int>(CApplication::MaxFormulaLength));

    CString message;
    try {
        m_driver.InvokeHelper(4, DISPATCH_METHOD, VT_EMPTY, nullptr, text, (longest + L"0").c_str());
    } catch (COleDispatchException* error) {
        message = error->m_strDescription;
        error->Delete();
    }
    EXPECT_NE(message.Find(L"too long"), -1) << message.GetString();
    EXPECT_EQ(Page().m_strFormula.GetLength(), static_cast<int>(CApplication::MaxFormulaLength)) << "nothing changed";
}

// An invalid formula: the result is the parser's own value for it, and the client gets no error.
TEST_F(Automation, AnInvalidFormulaGivesTheParsersValueAndRaisesNothing)
{
    for (const wchar_t* formula : { L"2#3", L"x*?", L"1+@" }) {
        SCOPED_TRACE(CString(formula).ToUtf8());
        SetFieldText(kFormulaField, formula);
        int position = 0;
        CString message;
        const double expected = m_app->FormulaParser.Calculate(formula, 1, &position, &message, TRUE);
        ASSERT_NE(position, 0) << "the formula is invalid";
        double result = -1;
        EXPECT_NO_THROW(result = Result(1));
        EXPECT_EQ(result, expected);
    }
}

// Another program's calls never put a box before the desktop's user: each member, with each field
// that can refuse its text holding no number (a file can put "2,5" there). The field keeps its last
// value, and every other field is read.
TEST_F(Automation, ACallMeetingAFieldWithoutANumberShowsNothingAndKeepsThatFieldsLastValue)
{
    // The count of digits last: a change of its text has the page calculate, reading every field.
    std::vector<int> fields(std::begin(ConstantFieldIds), std::end(ConstantFieldIds));
    fields.insert(fields.end(), { IDC_VALUE_X, IDC_VALUE_XA, IDC_VALUE_XB, IDC_DIGITS });
    auto callEveryMember = [&] {
        static const BYTE real[] = VTS_R8, text[] = VTS_BSTR, realAndCount[] = VTS_R8 VTS_PI2;
        CString string;
        double value = 0;
        short count = 0;
        m_driver.GetProperty(1, VT_BSTR, &string);
        m_driver.SetProperty(1, VT_BSTR, L"A+B+C+D+E+F+G+x");
        m_driver.InvokeHelper(2, DISPATCH_METHOD, VT_BSTR, &string, nullptr);
        m_driver.InvokeHelper(3, DISPATCH_METHOD, VT_BSTR, &string, nullptr);
        m_driver.InvokeHelper(4, DISPATCH_METHOD, VT_EMPTY, nullptr, text, L"A+B+C+D+E+F+G+x");
        m_driver.InvokeHelper(5, DISPATCH_METHOD, VT_R8, &value, real, 1.0);
        m_driver.InvokeHelper(6, DISPATCH_METHOD, VT_R8, &value, realAndCount, 1.0, &count);
    };
    for (const int field : fields) {
        SCOPED_TRACE(field);
        for (int id : fields)
            SetFieldText(id, L"1");
        callEveryMember();
        for (int id : fields)
            if (id != IDC_DIGITS)
                SetFieldText(id, L"2");
        SetFieldText(field, L"2,5");
        m_messages.clear(); // what the page's own calculation told, as the count of digits changed
        callEveryMember();
        EXPECT_TRUE(m_messages.empty()) << CString(m_messages.empty() ? L"" : m_messages.front().c_str()).ToUtf8();
        m_messages.clear();
        const bool constant = std::ranges::find(ConstantFieldIds, static_cast<unsigned>(field)) != std::end(ConstantFieldIds);
        EXPECT_EQ(Result(10), constant ? 6 * 2 + 1 + 10 : 7 * 2 + 10);
        EXPECT_EQ(FieldText(field), L"2,5") << "the field's text was changed";
    }
}

} // namespace
