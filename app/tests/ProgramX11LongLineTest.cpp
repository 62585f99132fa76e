// The real program on an X server of the test's own, with a script of one long line: taking back a
// Replace All in it, at Esc or by Ctrl+Z, draws a covered part of the window while it goes, not
// only once it is over.

#include "platform/base/tests/RequirePrograms.h"
#include "platform/base/tests/RunCommand.h"
#include "app/tests/ProgramTestSupport.h"
#include "app/tests/ProgramX11Support.h"
#include "app/VBScriptView.h"
#include "editor/EditView.h"
#include "framework/Tab3DControl.h"
#include "platform/com/tests/PrivateBus.h"
#include "platform/user/tests/VirtualServer.h"

#include <csignal>
#include <fstream>

namespace {

class ProgramX11LongLine : public ProgramTest {
protected:
    void TearDown() override
    {
        if (m_program)
            ::kill(m_program->pid(), SIGCONT);
        if (m_x)
            XCloseDisplay(m_x);
    }

    // Headless: where the VBScript tab, the editor and its text lie in the frame window.
    void FindPlaces()
    {
        ASSERT_TRUE(Start());
        RECT frame;
        GetWindowRect(Frame().m_hWnd, &frame);
        auto inFrame = [&](HWND window, RECT rect) {
            MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
            return POINT { (rect.left + rect.right) / 2 - frame.left, (rect.top + rect.bottom) / 2 - frame.top };
        };
        auto* tabs = static_cast<SEC3DTabControl*>(Frame().m_wndTab.GetTabControl());
        int scriptTab = -1;
        for (int index = 0; index < Frame().m_wndTab.GetTabCount(); ++index)
            if (dynamic_cast<CVBScriptView*>(Frame().m_wndTab.GetPage(index)))
                scriptTab = index;
        ASSERT_GE(scriptTab, 0);
        CRect tab;
        ASSERT_TRUE(tabs->GetTabRect(scriptTab, tab));
        m_scriptTab = inFrame(tabs->m_hWnd, tab);
        Frame().m_wndTab.ActivateTab(scriptTab);
        Pump();
        auto* view = dynamic_cast<SECEditView*>(Frame().m_wndTab.GetPage(scriptTab));
        ASSERT_NE(view, nullptr);
        RECT client;
        view->GetClientRect(&client);
        m_editor = inFrame(view->m_hWnd, client);
        const CPoint first = view->GetEditController()->LineColToPoint(SECEditLineCol(0, 0));
        m_text = inFrame(view->m_hWnd, { first.x, first.y, first.x, first.y });
        m_character = { view->GetCharWidth(), view->GetLineHeight() };
        Stop();
    }

    int Xdotool(const std::string& arguments)
    {
        return RunCommand("env DISPLAY=" + m_server.Name() + " " + FindProgram("xdotool") + " " + arguments).status;
    }
    bool ClickAt(POINT point)
    {
        return Xdotool("mousemove --window " + std::to_string(*m_window) + " " + std::to_string(point.x) + " " + std::to_string(point.y)) == 0
            && Xdotool("click 1") == 0;
    }
    std::vector<unsigned long> Area(const RECT& area)
    {
        std::vector<unsigned long> pixels;
        if (XImage* image = XGetImage(m_x, *m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, AllPlanes, ZPixmap)) {
            for (int y = 0; y < area.bottom - area.top; ++y)
                for (int x = 0; x < area.right - area.left; ++x)
                    pixels.push_back(XGetPixel(image, x, y));
            XDestroyImage(image);
        }
        return pixels;
    }
    std::string Picture()
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_x, *m_window, &attributes);
        return Screenshot(m_x, *m_window, attributes.width, attributes.height, "formulon-long-line.png");
    }
    // Whether the program comes to rest: asleep, its processor time unchanged for a fifth of a second.
    bool WaitUntilAtRest()
    {
        long last = -1;
        auto since = std::chrono::steady_clock::now();
        return WaitFor([&] {
            const ProcessSample sample = SampleProcess(m_program->pid());
            const auto now = std::chrono::steady_clock::now();
            if (sample.state != 'S' || sample.ticks != last) {
                last = sample.ticks;
                since = now;
            }
            return now - since >= std::chrono::milliseconds(200);
        });
    }

    // The program on the server with a script of a few lines and one of three parts of a Replace
    // All's writing as its second (390,000 characters in parts the test chooses 128 K long, each
    // long enough to be taken back on its own), shown from its start; the Replace dialog
    // filled in with "total" and "sum", the program at rest.
    void PrepareReplaceAll()
    {
        FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
        std::string line;
        for (int piece = 0; piece < 13000; ++piece)
            line += "total = total + Len(\"text\") : ";
        const std::string path = m_settings.root() + "/long-line.vbs";
        std::ofstream(path) << "Rem changed\r\n" << line << "\r\n";
        ASSERT_NO_FATAL_FAILURE(FindPlaces());
        ASSERT_TRUE(m_server.Start(FindProgram("Xvfb")));
        ASSERT_TRUE(WaitFor([&] { return (m_x = XOpenDisplay(m_server.Name().c_str())) != nullptr; }));
        XSetErrorHandler([](XDisplay*, XErrorEvent*) { return 0; });
        {
            ScopedEnv display("DISPLAY", m_server.Name()), kind("FORMULON_DISPLAY", "x11"), config("XDG_CONFIG_HOME", m_settings.root() + "/x11"),
                parts("FORMULON_REPLACE_ALL_BLOCK", "65536");
            m_program.emplace(std::vector<std::string> { FLN_FORMULON }, true);
        }
        ASSERT_TRUE(WaitFor([&] { return (m_window = ProgramWindow(m_x)).has_value(); })) << "no main window was mapped";
        ASSERT_TRUE(ClickAt(m_scriptTab));
        ASSERT_TRUE(ClickAt(m_editor));
        ASSERT_EQ(Xdotool("key ctrl+l"), 0);
        ASSERT_TRUE(WaitFor([&] { return Xdotool("search --onlyvisible --name '^Load Content' ") == 0; })) << "no file dialog";
        ASSERT_EQ(Xdotool("type --delay 20 '" + path + "'"), 0);
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_TRUE(WaitFor([&] { return Xdotool("search --onlyvisible --name '^Load Content' ") != 0; })) << "the dialog stayed";
        ASSERT_EQ(Xdotool("key ctrl+Home ctrl+h"), 0);
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Replace").has_value(); })) << "no Replace dialog: " << Picture();
        ASSERT_EQ(Xdotool("key End shift+Home BackSpace"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 total"), 0);
        ASSERT_EQ(Xdotool("key --delay 100 alt+p"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 sum"), 0);
        ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
        // The start of the page's first two lines and what lies above them, where the dialog does
        // not reach: the long line is the second (the caret is hidden while the dialog has the focus).
        m_startOfLine = { m_text.x, m_text.y - 2 * m_character.cy, m_text.x + 30 * m_character.cx, m_text.y + 2 * m_character.cy };
        m_asItWas = Area(m_startOfLine);
    }

    // Another window over the start of the long line, gone again: the program must draw it anew.
    void CoverAndUncover()
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_x, *m_window, DefaultRootWindow(m_x), m_startOfLine.left, m_startOfLine.top, &x, &y, &child);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(m_x, DefaultScreen(m_x));
        const Window cover = XCreateWindow(m_x, DefaultRootWindow(m_x), x, y, m_startOfLine.right - m_startOfLine.left,
            m_startOfLine.bottom - m_startOfLine.top, 0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(m_x, cover);
        XSync(m_x, False);
        XDestroyWindow(m_x, cover);
        XSync(m_x, False);
    }

    // With the program stopped: the keys pressed and the start of the long line covered and
    // uncovered, so that the program sees both when it goes on. Then whether it draws the area
    // anew while the first part of the line still shows its replacements (drawn from the start of
    // the work), before the program comes to rest.
    ::testing::AssertionResult DrawsWhileTheLineIsTakenBack(const std::string& keys, const std::vector<unsigned long>& replaced)
    {
        ::kill(m_program->pid(), SIGSTOP);
        if (Xdotool("key " + keys) != 0)
            return ::testing::AssertionFailure() << "xdotool failed";
        CoverAndUncover();
        ::kill(m_program->pid(), SIGCONT);
        bool drawnMeanwhile = false;
        long ticks = -1;
        auto since = std::chrono::steady_clock::now();
        if (!WaitFor([&] {
                const std::vector<unsigned long> shown = Area(m_startOfLine);
                drawnMeanwhile = drawnMeanwhile || shown == replaced;
                const ProcessSample sample = SampleProcess(m_program->pid());
                if (sample.state != 'S' || sample.ticks != ticks) {
                    ticks = sample.ticks;
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(200);
            }))
            return ::testing::AssertionFailure() << "the work did not end as it should: " << Picture();
        if (!drawnMeanwhile)
            return ::testing::AssertionFailure() << "nothing was drawn until the line was back";
        return ::testing::AssertionSuccess();
    }

    VirtualServer m_server;
    XDisplay* m_x = nullptr;
    std::optional<ChildProcess> m_program;
    std::optional<Window> m_window;
    POINT m_scriptTab {}, m_editor {}, m_text {};
    SIZE m_character {};
    RECT m_startOfLine {};
    std::vector<unsigned long> m_asItWas;
};

// Esc once the first part of the line is seen replaced: the parts written are taken back, the last
// first. The start of the line, covered once the program has answered a first cover (at latest
// where it saw the Esc), is drawn again while it still shows its replacements, and the line comes
// back as it was, the dialog staying for the next Esc.
TEST_F(ProgramX11LongLine, EscDrawsTheWindowWhileAReplaceAllIsTakenBack)
{
    ASSERT_NO_FATAL_FAILURE(PrepareReplaceAll());
    ASSERT_EQ(Xdotool("key --delay 100 alt+a"), 0);
    std::vector<unsigned long> replaced;
    ASSERT_TRUE(WaitFor([&] { return (replaced = Area(m_startOfLine)) != m_asItWas; })) << "the first part was never drawn: " << Picture();
    // Esc there before the program writes on.
    ::kill(m_program->pid(), SIGSTOP);
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ::kill(m_program->pid(), SIGCONT);
    std::vector<unsigned long> shown;
    for (int cover = 0; cover < 2; ++cover) {
        CoverAndUncover();
        ASSERT_TRUE(WaitFor([&] { return (shown = Area(m_startOfLine)) == replaced || shown == m_asItWas; }))
            << "the covered area was not drawn: " << Picture();
    }
    EXPECT_TRUE(shown == replaced) << "nothing was drawn while the line was taken back";
    EXPECT_TRUE(WaitFor([&] { return Area(m_startOfLine) == m_asItWas; })) << "the line is not as it was: " << Picture();
    EXPECT_FALSE(ProgramWindow(m_x, 0, "Formulon").has_value()) << "the replace-all ran to its end: " << Picture();
    EXPECT_TRUE(ProgramWindow(m_x, 0, "Replace").has_value()) << Picture();
}

// Ctrl+Z after the Replace All: the parts are undone one at a time, the covered start of the line
// drawn meanwhile.
TEST_F(ProgramX11LongLine, UndoDrawsTheWindowWhileAReplaceAllIsUndone)
{
    ASSERT_NO_FATAL_FAILURE(PrepareReplaceAll());
    ASSERT_EQ(Xdotool("key --delay 100 alt+a"), 0);
    ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "no box told of the replacements: " << Picture();
    ASSERT_EQ(Xdotool("key Return"), 0);
    ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Replace").has_value(); })) << "the dialog stayed: " << Picture();
    // The caret on the empty last line, the page at the start of the lines.
    ASSERT_EQ(Xdotool("key ctrl+End"), 0);
    ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
    const std::vector<unsigned long> replaced = Area(m_startOfLine);
    ASSERT_NE(replaced, m_asItWas) << Picture();
    EXPECT_TRUE(DrawsWhileTheLineIsTakenBack("ctrl+z", replaced));
}

} // namespace
