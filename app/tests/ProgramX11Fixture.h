#pragma once
// The fixture of the tests that drive the real program on an X server of the test's own: the
// places and pixels found headless first, then the program started on the server, driven with
// xdotool and watched through its windows' pixels, its clipboard and its process.

#include "platform/base/tests/RequirePrograms.h"
#include "platform/base/tests/RunCommand.h"
#include "app/tests/ProgramTestSupport.h"
#include "app/Application.h"
#include "app/DlgCalendarView.h"
#include "app/VBScriptView.h"
#include "commandbars/CustomToolBar.h"
#include "diagrams/KSysView.h"
#include "editor/EditController.h"
#include "editor/EditView.h"
#include "framework/Tab3DControl.h"
#include "platform/com/Automation.h"
#include "platform/com/LocalServerRegistration.h"
#include "platform/com/tests/PrivateBus.h"
#include "platform/gdi/tests/Canvas.h"
#include "platform/user/tests/VirtualServer.h"
#include "platform/user/tests/WindowManager.h"
#include "res/DateTimePage.h"
#include "res/Formulon.h"
// After the program's headers: Xlib's macros (None, Bool...) would clash with their names.
#include "app/tests/ProgramX11Support.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ProgramX11 : public ProgramTest {
protected:
    // The output line's place in the frame window and its pixels after "2+3*4" and "=" headless.
    void HeadlessReference()
    {
        ASSERT_TRUE(Start());
        Calculate(L"2+3*4");
        Remember(Field(kFormulaField), Field(kOutputLine));
        Stop();
    }

    // The same for the Date & Time page after its expression and "=", or after the output-mode
    // button `mode` (which computes too; its place in m_dateMode).
    void HeadlessDatePageReference(const wchar_t* expression, UINT mode = 0)
    {
        ASSERT_TRUE(Start());
        Frame().m_wndTab.ActivateTab(1);
        Pump();
        auto* page = m_app->GetCalendarView();
        ASSERT_NE(page, nullptr);
        // The middle of the page's tab, in the frame window.
        auto* tabs = static_cast<SEC3DTabControl*>(Frame().m_wndTab.GetTabControl());
        CRect tab;
        ASSERT_TRUE(tabs->GetTabRect(1, tab));
        ::MapWindowPoints(tabs->m_hWnd, nullptr, reinterpret_cast<POINT*>(&tab), 2);
        RECT frame;
        GetWindowRect(Frame().m_hWnd, &frame);
        m_dateTab = { (tab.left + tab.right) / 2 - frame.left, (tab.top + tab.bottom) / 2 - frame.top };
        ::SetDlgItemTextW(page->m_hWnd, IDC_DATE_INPUT, expression);
        if (mode) {
            m_dateMode = PlaceInFrame(::GetDlgItem(page->m_hWnd, static_cast<int>(mode)));
            page->SendMessage(WM_COMMAND, mode);
        } else {
            page->SendMessage(WM_COMMAND, IDC_DATE_KEY_EQUALS);
        }
        Pump();
        Remember(::GetDlgItem(page->m_hWnd, IDC_DATE_INPUT), ::GetDlgItem(page->m_hWnd, IDC_DATE_OUTPUT));
        Stop();
    }

    // Headless, after Start(): the middle of a rectangle in the window's client coordinates (in screen
    // coordinates without a window), from the frame's top-left corner, where the program on the
    // server is clicked at.
    POINT MiddleInFrame(HWND window, RECT rect)
    {
        RECT frame;
        GetWindowRect(Frame().m_hWnd, &frame);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return POINT { (rect.left + rect.right) / 2 - frame.left, (rect.top + rect.bottom) / 2 - frame.top };
    }

    // Headless: where the Formula and VBScript tabs, the script editor and the Run button lie in the
    // frame, for the program on the server to be clicked at.
    struct ScriptPagePlaces {
        POINT formulaTab {}, scriptTab {}, editor {}, run {}, stop {};
        // The middle of the editor's first line, clear of a box over the middle of the main window.
        POINT firstLine {};
        // The editor's text: where line 0, column 0 starts, and the size of one character.
        POINT text {};
        SIZE character {};
        // The middle of the editor's vertical and horizontal scroll bars.
        POINT verticalBar {}, horizontalBar {};
        // The top of the vertical bar's track (where its thumb starts) and the track's length.
        POINT verticalTrack {};
        int verticalTrackLength = 0;
    };
    void FindScriptPagePlaces(ScriptPagePlaces& places)
    {
        ASSERT_TRUE(Start());
        ASSERT_NO_FATAL_FAILURE(FindScriptPagePlacesWhileStarted(places));
        Stop();
    }
    // The same on the program started headless, which stays on its VBScript page.
    void FindScriptPagePlacesWhileStarted(ScriptPagePlaces& places)
    {
        auto* tabs = static_cast<SEC3DTabControl*>(Frame().m_wndTab.GetTabControl());
        int scriptTab = -1;
        for (int index = 0; index < Frame().m_wndTab.GetTabCount(); ++index)
            if (dynamic_cast<CVBScriptView*>(Frame().m_wndTab.GetPage(index)))
                scriptTab = index;
        ASSERT_GE(scriptTab, 0);
        CRect tab;
        ASSERT_TRUE(tabs->GetTabRect(scriptTab, tab));
        places.scriptTab = MiddleInFrame(tabs->m_hWnd, tab);
        ASSERT_TRUE(tabs->GetTabRect(0, tab));
        places.formulaTab = MiddleInFrame(tabs->m_hWnd, tab);
        Frame().m_wndTab.ActivateTab(scriptTab);
        Pump();
        CWnd* editor = Frame().m_wndTab.GetPage(scriptTab);
        RECT client;
        editor->GetClientRect(&client);
        places.editor = MiddleInFrame(editor->m_hWnd, client);
        places.firstLine = MiddleInFrame(editor->m_hWnd, { client.left, client.top, client.right, client.top + 20 });
        auto* view = dynamic_cast<SECEditView*>(editor);
        ASSERT_NE(view, nullptr);
        const CPoint first = view->GetEditController()->LineColToPoint(SECEditLineCol(0, 0));
        places.text = MiddleInFrame(editor->m_hWnd, { first.x, first.y, first.x, first.y });
        places.character = { view->GetCharWidth(), view->GetLineHeight() };
        RECT window;
        editor->GetWindowRect(&window);
        const int barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
        places.verticalBar = MiddleInFrame(nullptr, { window.right - barWidth, window.top, window.right, window.bottom });
        places.horizontalBar = MiddleInFrame(nullptr, { window.left, window.bottom - barHeight, window.right, window.bottom });
        const int arrowHeight = GetSystemMetrics(SM_CYVSCROLL);
        places.verticalTrack = MiddleInFrame(nullptr, { window.right - barWidth, window.top + arrowHeight, window.right, window.top + arrowHeight });
        places.verticalTrackLength = window.bottom - window.top - barHeight - 2 * arrowHeight;
        auto buttonPlace = [&](UINT id, POINT& place) {
            const std::optional<RECT> button = ScriptBarButton(id);
            ASSERT_TRUE(button) << "no button for the command " << id;
            place = MiddleInFrame(Frame().m_wndScriptBar.m_hWnd, *button);
        };
        ASSERT_NO_FATAL_FAILURE(buttonPlace(ID_SCRIPT_RUN, places.run));
        ASSERT_NO_FATAL_FAILURE(buttonPlace(ID_SCRIPT_STOP, places.stop));
    }

    // Headless, after Start(): the rectangle of the script tool bar's button for the command `id`,
    // in the bar's client coordinates; none when the bar has no such button.
    std::optional<RECT> ScriptBarButton(UINT id)
    {
        SECCustomToolBar& bar = Frame().m_wndScriptBar;
        for (int index = 0; index < bar.GetButtonCount(); ++index)
            if (bar.GetButton(index)->m_nID == id) {
                RECT button;
                bar.GetItemRect(index, &button);
                return button;
            }
        return std::nullopt;
    }

    // The headless main window's pixels over an area of its window rectangle, row by row.
    std::vector<COLORREF> FramePixels(const RECT& area)
    {
        std::vector<COLORREF> pixels;
        HDC dc = GetWindowDC(Frame().m_hWnd);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(Frame().m_hWnd, dc);
        return pixels;
    }

    // Headless, after Start(): the middle of a window, in the frame window.
    POINT PlaceInFrame(HWND window)
    {
        RECT rect;
        GetWindowRect(window, &rect);
        return MiddleInFrame(nullptr, rect);
    }
    // Headless, after Start(): the middle of a page's tab, in the frame window.
    template<typename Page>
    POINT TabPlace()
    {
        auto* tabs = static_cast<SEC3DTabControl*>(Frame().m_wndTab.GetTabControl());
        for (int index = 0; index < Frame().m_wndTab.GetTabCount(); ++index) {
            CRect tab;
            if (dynamic_cast<Page*>(Frame().m_wndTab.GetPage(index)) && tabs->GetTabRect(index, tab))
                return MiddleInFrame(tabs->m_hWnd, tab);
        }
        ADD_FAILURE() << "no such page";
        return {};
    }
    // The Graph page headless, from the last content `settings`: the middle of its tab, the place
    // of its chart in the frame window, and the chart's pixels.
    struct GraphChart {
        POINT tab {};
        RECT place {};
        std::vector<COLORREF> pixels;
    };
    void HeadlessGraphChart(const std::string& settings, GraphChart& chart)
    {
        TempSettingsFolder::WriteAll(m_settings.settings() + "/Fln.ini", settings);
        ASSERT_TRUE(Start());
        chart.tab = TabPlace<CKSysView>();
        Frame().m_wndTab.ActivateTab(2);
        Pump();
        RECT frame;
        GetWindowRect(Frame().m_hWnd, &frame);
        GetWindowRect(Frame().m_wndTab.GetPage(2)->m_hWnd, &chart.place);
        OffsetRect(&chart.place, -frame.left, -frame.top);
        chart.pixels = FramePixels(chart.place);
        Stop();
    }
    // The program on the server, from the last content `settings`: a click on the Graph tab shows
    // the headless chart's pixels.
    void ExpectTheServerShowsTheGraphChart(const std::string& settings, const GraphChart& chart)
    {
        m_programSettings = m_settings.root() + "/x11";
        TempSettingsFolder::WriteAll(m_programSettings + "/Formulon/Fln.ini", settings);
        ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
        ASSERT_TRUE(ClickAt(chart.tab));
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_x, *m_window, &attributes);
        EXPECT_TRUE(WaitFor([&] { return ServerArea(m_x, *m_window, chart.place) == chart.pixels; }))
            << "the chart differs from the headless one: " << Screenshot(m_x, *m_window, attributes.width, attributes.height);
    }
    // The last content the program on the server saved when it ended.
    std::string SavedLastContent() { return TempSettingsFolder::ReadAll(m_programSettings + "/Formulon/Fln.ini"); }
    // Ends the program on the server as the window manager's close does; whether it ended.
    bool CloseAndWait()
    {
        CloseFromTheWindowManager();
        return m_program->WaitForExit(kWaitLimit);
    }
    // With a private bus in place: starts the program on the server and makes its application object
    // there. Made through the bus itself: an earlier headless start of the program in this process
    // left its class served here too, which CoCreateInstance would prefer.
    ::testing::AssertionResult StartWithObjectOnBus(ComPtr<IDispatch>& application)
    {
        if (!StartOnServer())
            return ::testing::AssertionFailure() << "no main window was mapped";
        if (!WaitFor([&] { return RunCommand(Busctl() + "status --no-pager org.formulon.FLN.Application").status == 0; }))
            return ::testing::AssertionFailure() << "the program did not publish its class";
        if (RegisterLocalServer(CLSID_FlnApplication, L"FLN.Application", FLN_FORMULON) != S_OK
            || CreateLocalServerObject(CLSID_FlnApplication, IID_IDispatch, reinterpret_cast<void**>(application.Receive())) != S_OK)
            return ::testing::AssertionFailure() << "no object of the program's was made";
        return ::testing::AssertionSuccess();
    }
    // Whether Ctrl+A Ctrl+C in the focused field of the program on the server puts the text on the
    // clipboard; when not, the message says what came instead.
    ::testing::AssertionResult CopiesAs(const std::string& expected)
    {
        const std::string xclip = FindProgram("xclip");
        if (xclip.empty())
            return ::testing::AssertionSuccess() << "(xclip is not installed)";
        if (Xdotool("key ctrl+a ctrl+c") != 0)
            return ::testing::AssertionFailure() << "xdotool failed";
        std::string text;
        if (WaitFor([&] { return (text = Clipboard()) == expected; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the field holds \"" << text << "\"";
    }

    SIZE m_frameSize {};
    POINT m_dateTab {}; // the middle of the Date & Time page's tab
    POINT m_dateMode {}; // the middle of the output-mode button of the date reference
    POINT m_input {}; // the middle of the input field
    RECT m_area {};
    std::vector<COLORREF> m_reference;

    // The program on an X server of the test's own, with its settings in m_programSettings.
    bool StartOnServer(const std::vector<std::string>& arguments = {}, bool withWindowManager = false)
    {
        const std::string xvfb = FindProgram("Xvfb");
        if (!m_server.StartServing(xvfb) || !(m_x = ConnectWhenServing(m_server)))
            return false;
        if (withWindowManager && !m_manager.Start(m_server))
            return false;
        XSetErrorHandler([](XDisplay*, XErrorEvent*) { return 0; });
        m_programSettings = m_settings.root() + "/x11";
        return StartProgram(arguments);
    }
    // The program once more on the test's server; whether its main window was mapped. Its waits are
    // as long as the tests' (ProgramWaitLimits.cpp).
    bool StartProgram(const std::vector<std::string>& arguments = {})
    {
        {
            ScopedEnv display("DISPLAY", m_server.Name()), kind("FORMULON_DISPLAY", "x11"), config("XDG_CONFIG_HOME", m_programSettings);
            std::vector<std::string> command = m_launcher;
            command.push_back(m_binary);
            command.insert(command.end(), arguments.begin(), arguments.end());
            m_program.emplace(command, true);
        }
        return WaitFor([&] { return (m_window = ProgramWindow(m_x)).has_value(); });
    }
    // xdotool on the test's server.
    int Xdotool(const std::string& arguments)
    {
        return RunCommand("env DISPLAY=" + m_server.Name() + " " + FindProgram("xdotool") + " " + arguments).status;
    }
    // The window manager's close: WM_DELETE_WINDOW.
    void CloseFromTheWindowManager()
    {
        XEvent close {};
        close.xclient.type = ClientMessage;
        close.xclient.window = *m_window;
        close.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_x, *m_window, False, NoEventMask, &close);
        XFlush(m_x);
    }
    // A request about a window to the window manager, as a pager or a task bar sends it: the
    // message to the root window, with its first two data words.
    void AskTheWindowManager(Window window, const char* request, long first = 0, long second = 0)
    {
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(m_x, request, False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = first;
        message.xclient.data.l[1] = second;
        XSendEvent(m_x, DefaultRootWindow(m_x), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XSync(m_x, False);
    }
    // Returns once the window manager has taken every request and event sent before: it answers
    // a request for a window's frame extents in its turn.
    ::testing::AssertionResult SyncWithTheWindowManager()
    {
        const Window root = DefaultRootWindow(m_x);
        const Window probe = XCreateSimpleWindow(m_x, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_x, probe, PropertyChangeMask);
        const Atom extents = XInternAtom(m_x, "_NET_FRAME_EXTENTS", False);
        AskTheWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS");
        XEvent event;
        const bool answered = WaitFor([&] {
            while (XCheckTypedWindowEvent(m_x, probe, PropertyNotify, &event))
                if (event.xproperty.atom == extents)
                    return true;
            return false;
        });
        XDestroyWindow(m_x, probe);
        XSync(m_x, False);
        return answered ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the window manager never answered";
    }

    int MoveTo(POINT point)
    {
        return Xdotool("mousemove --window " + std::to_string(*m_window) + " " + std::to_string(point.x) + " " + std::to_string(point.y));
    }

    // Whether the program on the server comes to show the remembered area's headless pixels; when
    // not, the message names a screenshot of its window.
    ::testing::AssertionResult ShowsTheHeadlessArea(std::chrono::milliseconds limit = kWaitLimit)
    {
        if (WaitFor([&] { return ServerArea(m_x, *m_window, m_area) == m_reference; }, limit))
            return ::testing::AssertionSuccess();
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_x, *m_window, &attributes);
        return ::testing::AssertionFailure() << "the area differs from the headless one: "
                                             << Screenshot(m_x, *m_window, attributes.width, attributes.height);
    }

    // The output line's headless pixels after "2+3*4", the script page's places, and the program
    // started on the server.
    void StartForTheScriptPage(ScriptPagePlaces& places)
    {
        HeadlessReference();
        ASSERT_FALSE(m_reference.empty());
        ASSERT_NO_FATAL_FAILURE(FindScriptPagePlaces(places));
        ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    }

    bool ClickAt(POINT point) { return MoveTo(point) == 0 && Xdotool("click 1") == 0; }
    // Another window over an area of the main window, gone again: the program must draw it anew.
    void CoverAndUncover(const RECT& area)
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_x, *m_window, DefaultRootWindow(m_x), area.left, area.top, &x, &y, &child);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(m_x, DefaultScreen(m_x));
        const Window cover = XCreateWindow(m_x, DefaultRootWindow(m_x), x, y, area.right - area.left, area.bottom - area.top, 0,
            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(m_x, cover);
        XSync(m_x, False);
        XDestroyWindow(m_x, cover);
        XSync(m_x, False);
    }
    // The main window's picture, for a failure to show, in the file `name` (m_pictureName when empty).
    std::string Picture(const std::string& name = {})
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_x, *m_window, &attributes);
        return Screenshot(m_x, *m_window, attributes.width, attributes.height, name.empty() ? m_pictureName : name);
    }
    // The file's text put on the server's clipboard by xclip, once xclip answers for it: its own
    // run ends before its background half has claimed the clipboard and serves requests, and a
    // paste meanwhile finds nothing to take.
    void PutOnTheClipboard(const std::string& file)
    {
        const std::string xclip = "env DISPLAY=" + m_server.Name() + " " + FindProgram("xclip") + " -selection clipboard ";
        ASSERT_EQ(RunCommand(xclip + "-i '" + file + "' >/dev/null 2>&1").status, 0);
        ASSERT_TRUE(WaitFor([&] { return RunCommand(xclip + "-o -t TARGETS 2>/dev/null").output.find("TARGETS") != std::string::npos; }))
            << "xclip never answered for the clipboard";
    }
    // The text on the server's clipboard.
    std::string Clipboard()
    {
        return RunCommand("env DISPLAY=" + m_server.Name() + " " + FindProgram("xclip") + " -o -selection clipboard").output;
    }

    // On the program on the server: the VBScript tab, then the script's lines typed after the
    // editor's text.
    void TypeScript(const ScriptPagePlaces& places, const std::vector<std::string>& lines)
    {
        ASSERT_TRUE(ClickAt(places.scriptTab));
        ASSERT_TRUE(ClickAt(places.editor));
        ASSERT_EQ(Xdotool("key ctrl+End"), 0);
        for (const std::string& line : lines) {
            if (&line != &lines.front()) {
                ASSERT_EQ(Xdotool("key Return"), 0);
            }
            ASSERT_EQ(Xdotool("type --delay 20 '" + line + "'"), 0);
        }
    }

    // On the program on the server: the script typed and run until its message box is mapped.
    void RunUntilTheMessageBox(const ScriptPagePlaces& places, const std::vector<std::string>& script)
    {
        ASSERT_NO_FATAL_FAILURE(TypeScript(places, script));
        ASSERT_TRUE(ClickAt(places.run));
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "VBScript").has_value(); })) << "no message box was mapped";
    }

    // On the Formula page, the formula (copied from its field) ends in exactly as many "x" as the
    // runs of a script that adds one each.
    void ExpectTheFormulaEndsInRuns(const ScriptPagePlaces& places, size_t runs)
    {
        ASSERT_TRUE(ClickAt(places.formulaTab));
        ASSERT_TRUE(ClickAt(m_input));
        const std::string exact(runs, 'x');
        std::string formula;
        EXPECT_TRUE(WaitFor([&] {
            return Xdotool("key ctrl+a ctrl+c") == 0 && (formula = Clipboard()).ends_with(exact) && !formula.ends_with(exact + "x");
        })) << formula << " " << Picture();
    }

    // The program on the server with checking for updates turned off, its version file nowhere.
    void StartWithUpdateCheckingOff()
    {
        TurnUpdateCheckingOff(m_settings.root() + "/x11");
        ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    }
    // The settings in the folder `configHome` turn checking for updates off, the version file nowhere.
    static void TurnUpdateCheckingOff(const std::string& configHome)
    {
        ScopedEnv config("XDG_CONFIG_HOME", configHome);
        CWinApp profile(L"FLN");
        profile.SetRegistryKey(L"Formulon");
        profile.WriteProfileString(L"Options", L"Version File URL", L"http://127.0.0.1:9/version.txt");
        profile.WriteProfileInt(L"Options", L"Check for updates", 0);
    }

    // Whether the program comes to rest: asleep, its processor time unchanged for a fifth of a second.
    // `meanwhile` runs at each look, before the program's state is read.
    bool WaitUntilAtRest(const std::function<void()>& meanwhile = {})
    {
        long last = -1;
        auto since = std::chrono::steady_clock::now();
        return WaitFor([&] {
            if (meanwhile)
                meanwhile();
            const ProcessSample sample = SampleProcess(m_program->pid());
            const auto now = std::chrono::steady_clock::now();
            if (sample.state != 'S' || sample.ticks != last) {
                last = sample.ticks;
                since = now;
            }
            return now - since >= std::chrono::milliseconds(200);
        });
    }

    // On the program on the server, with its Replace dialog asked for: the dialog, once shown, with
    // the text to find typed into its emptied first field and the replacement into the next.
    void FillInTheReplaceDialog(const std::string& find, const std::string& replacement)
    {
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Replace").has_value(); })) << "no Replace dialog: " << Picture();
        ASSERT_EQ(Xdotool("key End shift+Home BackSpace"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '" + find + "'"), 0);
        ASSERT_EQ(Xdotool("key --delay 100 alt+p"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '" + replacement + "'"), 0);
    }

    // Headless, after Start(): the place of the status bar's first pane in the frame window once it
    // shows `message`.
    RECT StatusPaneShowing(const wchar_t* message)
    {
        Frame().SetMessageText(message);
        Pump();
        RECT frame;
        GetWindowRect(Frame().m_hWnd, &frame);
        CRect pane = Frame().m_wndStatusBar.GetPaneRect(0);
        ::MapWindowPoints(Frame().m_wndStatusBar.m_hWnd, nullptr, reinterpret_cast<POINT*>(&pane), 2);
        return { pane.left - frame.left, pane.top - frame.top, pane.right - frame.left, pane.bottom - frame.top };
    }

    // A folder of the test's own for the files the program loads and saves.
    std::string MadeFilesFolder()
    {
        const std::string folder = m_settings.root() + "/files";
        std::filesystem::create_directories(folder);
        return folder;
    }

    // On the program on the server: the box it tells a fault in with, answered with Enter.
    void AnswerTheToldBox()
    {
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "nothing was told: " << Picture();
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
    }
    // On the program on the server: the formula field emptied, the formula typed and Enter.
    void EnterIntoTheFormulaField(const std::string& formula)
    {
        ASSERT_TRUE(ClickAt(m_input));
        ASSERT_EQ(Xdotool("key ctrl+a BackSpace"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '" + formula + "'"), 0);
        ASSERT_EQ(Xdotool("key Return"), 0);
    }

    // On the program on the server, with the script editor focused: Load Content (Ctrl+L) of a file
    // named in its dialog, which goes once the file is read.
    void LoadContent(const std::string& path)
    {
        ASSERT_EQ(Xdotool("key ctrl+l"), 0);
        ASSERT_TRUE(WaitFor([&] { return Xdotool("search --onlyvisible --name '^Load Content' ") == 0; })) << "no file dialog";
        ASSERT_EQ(Xdotool("type --delay 20 '" + path + "'"), 0);
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_TRUE(WaitFor([&] { return Xdotool("search --onlyvisible --name '^Load Content' ") != 0; })) << "the dialog stayed";
    }

    // Whether a box of the program's shows a line of text: the line is drawn here as boxes draw
    // theirs (the dialog font, or the font given, the window-text colour on the face colour) and
    // looked for, pixel for pixel, in the box on the server.
    bool BoxShowsLine(Window box, const std::wstring& line, HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT))
    {
        RECT size {};
        {
            TestCanvas measure(1, 1);
            SelectObject(measure.dc, font);
            DrawTextW(measure.dc, line.c_str(), static_cast<int>(line.size()), &size, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        }
        const int width = size.right, height = size.bottom;
        TestCanvas canvas(width, height);
        FillRect(canvas.dc, &size, GetSysColorBrush(COLOR_3DFACE));
        SelectObject(canvas.dc, font);
        SetBkMode(canvas.dc, TRANSPARENT);
        SetTextColor(canvas.dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextW(canvas.dc, line.c_str(), static_cast<int>(line.size()), &size, DT_SINGLELINE | DT_NOPREFIX);
        std::vector<COLORREF> drawn;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                drawn.push_back(canvas.at(x, y));
        const RECT area = ScreenRect(m_x, box);
        const std::vector<COLORREF> shown = ServerArea(m_x, box, { 0, 0, area.right - area.left, area.bottom - area.top });
        const int shownWidth = area.right - area.left, shownHeight = area.bottom - area.top;
        if (shown.size() != static_cast<size_t>(shownWidth) * static_cast<size_t>(shownHeight))
            return false;
        for (int top = 0; top + height <= shownHeight; ++top)
            for (int left = 0; left + width <= shownWidth; ++left) {
                bool same = true;
                for (int y = 0; same && y < height; ++y)
                    for (int x = 0; same && x < width; ++x)
                        same = shown[static_cast<size_t>((top + y) * shownWidth + left + x)] == drawn[static_cast<size_t>(y * width + x)];
                if (same)
                    return true;
            }
        return false;
    }

    // A close asks about the changed script; a termination signal ends without a question.
    void CloseDuringAScriptsMessageBox(const std::function<void()>& close, bool asks)
    {
        FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
        ScriptPagePlaces places;
        ASSERT_NO_FATAL_FAILURE(StartForTheScriptPage(places));
        ASSERT_NO_FATAL_FAILURE(RunUntilTheMessageBox(places, { "MsgBox \"x\"" }));
        close();
        if (asks) {
            ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Formulon").has_value(); }))
                << "no save question: " << Picture();
            EXPECT_FALSE(ProgramWindow(m_x, 0, "VBScript").has_value()) << "the script's box stayed";
            ASSERT_EQ(Xdotool("key n"), 0);
        }
        EXPECT_TRUE(m_program->WaitForExit(kWaitLimit)) << "the program did not end: " << Picture();
    }

    VirtualServer m_server;
    WindowManager m_manager; // started for the tests where the window manager takes part
    XDisplay* m_x = nullptr;
    std::string m_programSettings;
    std::optional<ChildProcess> m_program;
    std::optional<Window> m_window;
    std::string m_binary = FLN_FORMULON; // the program StartProgram runs
    std::vector<std::string> m_launcher; // what runs it, with it as the launcher's last argument
    std::string m_pictureName = "formulon-x11.png"; // the file of Picture()

    // Runs the program from a folder of the test's own, where the language file beside it holds
    // languageFile (the built one when empty): the program is linked there, copied where it cannot be.
    void UseProgramFolder(const std::string& languageFile)
    {
        const std::filesystem::path built(FLN_FORMULON), folder = m_settings.root() + "/program";
        std::filesystem::create_directories(folder);
        m_binary = (folder / built.filename()).string();
        std::error_code error;
        if (!std::filesystem::exists(m_binary, error)) {
            std::filesystem::create_hard_link(built, m_binary, error);
            if (error)
                std::filesystem::copy_file(built, m_binary);
        }
        std::filesystem::remove(folder / "VBScript.ini", error);
        if (languageFile.empty())
            std::filesystem::copy_file(built.parent_path() / "VBScript.ini", folder / "VBScript.ini");
        else
            TempSettingsFolder::WriteAll((folder / "VBScript.ini").string(), languageFile);
    }

    void TearDown() override
    {
        if (m_x)
            XCloseDisplay(m_x);
    }

private:
    void Remember(HWND inputField, HWND outputLine)
    {
        RECT frame, line, input;
        GetWindowRect(Frame().m_hWnd, &frame);
        GetWindowRect(outputLine, &line);
        GetWindowRect(inputField, &input);
        m_input = { (input.left + input.right) / 2 - frame.left, (input.top + input.bottom) / 2 - frame.top };
        m_frameSize = { frame.right - frame.left, frame.bottom - frame.top };
        m_area = { line.left - frame.left, line.top - frame.top, line.right - frame.left, line.bottom - frame.top };
        m_reference = FramePixels(m_area);
    }
};
