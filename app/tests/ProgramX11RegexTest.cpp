// The real program on an X server of the test's own: Replace All of regular expressions in the
// script editor, as a user gives it with real keys, checked in the file the editor then saves.

#include "platform/base/tests/RequirePrograms.h"
#include "platform/base/tests/RunCommand.h"
#include "app/tests/ProgramTestSupport.h"
#include "app/VBScriptView.h"
#include "framework/Tab3DControl.h"
// Xlib's macros (None, Bool...) after the program's headers.
#include "app/tests/ProgramX11Support.h"
#include "platform/com/tests/PrivateBus.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class ProgramX11Regex : public ProgramTest {
protected:
    void TearDown() override
    {
        if (m_x)
            XCloseDisplay(m_x);
    }

    // Headless: the middles of the VBScript page's tab and of its editor, from the frame's top-left
    // corner, where the program on the server is clicked at.
    void FindScriptPage()
    {
        ASSERT_TRUE(Start());
        RECT frame;
        GetWindowRect(Frame().m_hWnd, &frame);
        const auto middle = [&](HWND window, RECT rect) {
            MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
            return POINT { (rect.left + rect.right) / 2 - frame.left, (rect.top + rect.bottom) / 2 - frame.top };
        };
        auto* tabs = static_cast<SEC3DTabControl*>(Frame().m_wndTab.GetTabControl());
        for (int index = 0; index < Frame().m_wndTab.GetTabCount(); ++index) {
            CRect tab;
            if (dynamic_cast<CVBScriptView*>(Frame().m_wndTab.GetPage(index)) && tabs->GetTabRect(index, tab)) {
                m_scriptTab = middle(tabs->m_hWnd, tab);
                Frame().m_wndTab.ActivateTab(index);
                Pump();
                CWnd* editor = Frame().m_wndTab.GetPage(index);
                RECT client;
                editor->GetClientRect(&client);
                m_editor = middle(editor->m_hWnd, client);
            }
        }
        ASSERT_NE(m_editor.x, 0) << "no VBScript page";
        Stop();
    }

    // The program on the test's server; whether its main window was mapped.
    bool StartOnServer()
    {
        if (!m_server.Start(FindProgram("Xvfb")) || !WaitFor([&] { return (m_x = XOpenDisplay(m_server.Name().c_str())) != nullptr; }))
            return false;
        XSetErrorHandler([](XDisplay*, XErrorEvent*) { return 0; });
        {
            ScopedEnv display("DISPLAY", m_server.Name()), kind("FORMULON_DISPLAY", "x11"), config("XDG_CONFIG_HOME", m_settings.root() + "/x11");
            m_program.emplace(std::vector<std::string> { FLN_FORMULON }, true);
        }
        return WaitFor([&] { return (m_window = ProgramWindow(m_x)).has_value(); });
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
    bool DialogShown(const std::string& title) { return Xdotool("search --onlyvisible --name '^" + title + "'") == 0; }
    std::string Picture()
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_x, *m_window, &attributes);
        return Screenshot(m_x, *m_window, attributes.width, attributes.height);
    }

    // In the Replace dialog (Ctrl+H): the find and replacement texts typed, then more keys, then
    // Replace All over the whole file, and its box closed.
    void ReplaceAll(const std::string& find, const std::string& replacement, const std::string& keys)
    {
        ASSERT_EQ(Xdotool("key ctrl+h"), 0);
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Replace").has_value(); })) << "no Replace dialog";
        ASSERT_EQ(Xdotool("key End shift+Home BackSpace"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '" + find + "'"), 0);
        ASSERT_EQ(Xdotool("key --delay 100 alt+p End shift+Home BackSpace"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '" + replacement + "'"), 0);
        if (!keys.empty()) {
            ASSERT_EQ(Xdotool("key --delay 100 " + keys), 0);
        }
        ASSERT_EQ(Xdotool("key --delay 100 alt+o alt+a"), 0);
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "no box: " << Picture();
        ASSERT_EQ(Xdotool("key Escape"), 0);
        ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Replace").has_value(); })) << "the dialog stayed: " << Picture();
    }

    VirtualServer m_server;
    XDisplay* m_x = nullptr;
    std::optional<ChildProcess> m_program;
    std::optional<Window> m_window;
    POINT m_scriptTab {}, m_editor {};
};

// A replacement whose pattern looks ahead of the match, and $ on text of CR LF lines: the saved
// file holds the replacement where the match was, and a ";" before each line break, none inside one.
TEST_F(ProgramX11Regex, ReplaceAllOfALookaheadAndOfALineEndSavesWhatAScriptWouldMake)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    ASSERT_NO_FATAL_FAILURE(FindScriptPage());
    const std::string folder = m_settings.root() + "/files";
    std::filesystem::create_directories(folder);
    TempSettingsFolder::WriteAll(folder + "/lines.vbs", "abc abd\r\nbcb\r\n");
    ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    ASSERT_TRUE(ClickAt(m_scriptTab));
    ASSERT_TRUE(ClickAt(m_editor));
    ASSERT_EQ(Xdotool("key ctrl+l"), 0);
    ASSERT_TRUE(WaitFor([&] { return DialogShown("Load Content"); })) << "no file dialog";
    ASSERT_EQ(Xdotool("type --delay 20 '" + folder + "/lines.vbs'"), 0);
    ASSERT_EQ(Xdotool("key Return"), 0);
    ASSERT_TRUE(WaitFor([&] { return !DialogShown("Load Content"); })) << "the dialog stayed";
    ASSERT_TRUE(ClickAt(m_editor));

    // Regular expression ticked (alt+e) once: the dialog keeps it.
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("b(?=c)", "X", "alt+e"));
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("$", ";", ""));

    // Save (Ctrl+S) writes the loaded file again.
    ASSERT_TRUE(ClickAt(m_editor));
    ASSERT_EQ(Xdotool("key ctrl+s"), 0);
    std::string saved;
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream file(folder + "/lines.vbs", std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(file), {});
        return saved == "aXc abd;\r\nXcb;\r\n;";
    })) << "saved: " << saved;
}

} // namespace
