// A request to end the program from outside (a termination signal, the window manager's close)
// that comes while a loop runs inside the handling of a message (a menu, a submenu, a context menu,
// a drop-down list, a drag, a modal box, a dialog's window menu) or while a paste waits for a
// clipboard owner that never answers: each loop ends as by cancel and the program ends by its own
// end, status 0, with its settings and last content saved.

#include "app/tests/ProgramX11Fixture.h"
#include "platform/user/tests/OtherXClient.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Another client that owns the clipboard and never answers a request for it, as a hung program
// does; it counts the requests, the event that shows the program waiting for it.
class SilentClipboardOwner {
public:
    explicit SilentClipboardOwner(const std::string& server) : m_client(server)
    {
        if (!m_client.Connected())
            return;
        m_client.OwnSelection("CLIPBOARD");
        m_client.Serve([this] {
            XEvent event;
            while (!m_client.Stopping())
                if (m_client.NextEvent(event, std::chrono::milliseconds(100)) && event.type == SelectionRequest)
                    ++m_asked;
        });
    }
    bool Connected() const { return m_client.Connected(); }
    int Asked() const { return m_asked; }

private:
    std::atomic<int> m_asked { 0 };
    OtherXClient m_client; // last: see OtherXClient
};

class ProgramX11EndInLoops : public ProgramX11 {
protected:
    // Headless: where the formula field, the VBScript tab, the script's text and the script
    // editor's vertical scroll bar lie in the frame window.
    void FindPlaces()
    {
        ASSERT_TRUE(Start());
        RECT field;
        GetClientRect(Field(kFormulaField), &field);
        m_formulaField = MiddleInFrame(Field(kFormulaField), field);
        ScriptPagePlaces places;
        ASSERT_NO_FATAL_FAILURE(FindScriptPagePlacesWhileStarted(places));
        m_scriptTab = places.scriptTab;
        m_character = places.character;
        m_scriptText = { places.text.x, places.text.y + m_character.cy / 2 };
        RECT frame, window;
        GetWindowRect(Frame().m_hWnd, &frame);
        GetWindowRect(Frame().m_wndTab.GetActivePage()->m_hWnd, &window);
        const int barWidth = GetSystemMetrics(SM_CXVSCROLL), arrowHeight = GetSystemMetrics(SM_CYVSCROLL);
        m_verticalBar = { window.right - barWidth, window.top + arrowHeight, window.right,
            window.bottom - GetSystemMetrics(SM_CYHSCROLL) - arrowHeight };
        OffsetRect(&m_verticalBar, -frame.left, -frame.top);
        Stop();
    }

    // The folder of the program's settings and last content.
    std::string ProgramSettings() { return m_programSettings + "/Formulon"; }

    bool PopupsMapped(size_t count) { return WaitFor([&] { return ProgramPopups(m_x).size() >= count; }); }
    // The pixels of the vertical scroll bar, as the server shows them.
    std::vector<COLORREF> VerticalBar() { return ServerArea(m_x, *m_window, m_verticalBar); }

    // Asks the end (a signal, or the window manager's close for 0) and checks that the program ended
    // by its own end, with what it keeps saved; the time from the request to the end.
    std::chrono::milliseconds EndAndExpectItsOwnEnd(int signal)
    {
        const auto requested = std::chrono::steady_clock::now();
        if (signal)
            ::kill(m_program->pid(), signal);
        else
            CloseFromTheWindowManager();
        const bool ended = m_program->WaitForExit(kWaitLimit);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - requested);
        EXPECT_TRUE(ended) << "the program did not end";
        if (!ended)
            return took;
        const int status = m_program->ExitStatus();
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "not its own end";
        EXPECT_NE(TempSettingsFolder::ReadAll(ProgramSettings() + "/registry.txt").find("\"WP\""), std::string::npos) << "the settings were not saved";
        EXPECT_NE(TempSettingsFolder::ReadAll(ProgramSettings() + "/Fln.ini").find("[TAB_FORMEL]"), std::string::npos) << "the last content was not saved";
        return took;
    }

    void TearDown() override
    {
        m_program.reset();
        ProgramX11::TearDown();
    }

    POINT m_formulaField {}, m_scriptTab {}, m_scriptText {};
    SIZE m_character {};
    RECT m_verticalBar {};

public:
    // ---- the loops, each entered with real input and seen running before the request comes
    void OpenTheFileMenu()
    {
        ASSERT_EQ(Xdotool("key alt+f"), 0);
        ASSERT_TRUE(PopupsMapped(1)) << "no menu";
    }
    void OpenTheNumberFormatSubmenu()
    {
        ASSERT_EQ(Xdotool("key alt+e"), 0);
        ASSERT_TRUE(PopupsMapped(1)) << "no Edit menu";
        ASSERT_EQ(Xdotool("key f"), 0);
        ASSERT_TRUE(PopupsMapped(2)) << "no Number Format submenu";
    }
    void OpenTheScriptEditorsContextMenu()
    {
        ASSERT_TRUE(ClickAt(m_scriptTab));
        ASSERT_EQ(MoveTo(m_scriptText), 0);
        ASSERT_EQ(Xdotool("click 3"), 0);
        ASSERT_TRUE(PopupsMapped(1)) << "no context menu";
    }
    void ShowTheAboutBox()
    {
        ASSERT_EQ(Xdotool("key alt+h a"), 0);
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "About Formulon").has_value(); })) << "no About box";
    }
    void OpenTheFindDialog()
    {
        ASSERT_TRUE(ClickAt(m_scriptTab));
        ASSERT_TRUE(ClickAt(m_scriptText));
        ASSERT_EQ(Xdotool("key ctrl+f"), 0);
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Find").has_value(); })) << "no Find dialog";
    }
    void OpenTheFindDialogsWindowMenu()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTheFindDialog());
        ASSERT_EQ(Xdotool("key alt+space"), 0);
        ASSERT_TRUE(PopupsMapped(1)) << "no window menu";
    }
    void DropDownTheFindWhatList()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTheFindDialog());
        ASSERT_EQ(Xdotool("key F4"), 0);
        ASSERT_TRUE(PopupsMapped(1)) << "no drop-down list";
    }
    // The script's text selected and dragged: the drag is under way once the program offers it to
    // other programs.
    void DragTheScriptsText()
    {
        ASSERT_TRUE(ClickAt(m_scriptTab));
        ASSERT_TRUE(ClickAt(m_scriptText));
        ASSERT_EQ(Xdotool("key ctrl+a"), 0);
        const Atom dragged = XInternAtom(m_x, "XdndSelection", False);
        ASSERT_EQ(XGetSelectionOwner(m_x, dragged), 0u);
        ASSERT_EQ(MoveTo({ m_scriptText.x + 2 * m_character.cx, m_scriptText.y }), 0);
        ASSERT_EQ(Xdotool("mousedown 1"), 0);
        ASSERT_EQ(MoveTo({ m_scriptText.x + 12 * m_character.cx, m_scriptText.y + 3 * m_character.cy }), 0);
        ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(m_x, dragged) != 0; })) << "no drag";
    }
    // The vertical scroll bar's thumb held and moved in a script longer than the view: the drag is
    // under way once the thumb is drawn where it was moved to.
    void DragTheScrollBarsThumb()
    {
        ASSERT_TRUE(ClickAt(m_scriptTab));
        ASSERT_TRUE(ClickAt(m_scriptText));
        ASSERT_EQ(Xdotool("key --repeat 80 --delay 5 Return"), 0);
        ASSERT_EQ(Xdotool("key ctrl+Home"), 0);
        const POINT thumb { (m_verticalBar.left + m_verticalBar.right) / 2, m_verticalBar.top + 2 };
        std::vector<COLORREF> before;
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<COLORREF> now = VerticalBar();
            return std::exchange(before, now) == now;
        })) << "the scroll bar does not come to rest";
        ASSERT_EQ(MoveTo(thumb), 0);
        ASSERT_EQ(Xdotool("mousedown 1"), 0);
        ASSERT_EQ(MoveTo({ thumb.x, thumb.y + (m_verticalBar.bottom - m_verticalBar.top) / 2 }), 0);
        ASSERT_TRUE(WaitFor([&] { return VerticalBar() != before; })) << "the thumb did not move";
    }
};

struct LoopCase {
    const char* name;
    void (ProgramX11EndInLoops::*enter)();
    int signal; // 0: the window manager's close
};

void PrintTo(const LoopCase& loop, std::ostream* out) { *out << loop.name; }

class ProgramX11EndInEachLoop : public ProgramX11EndInLoops, public testing::WithParamInterface<LoopCase> {};

TEST_P(ProgramX11EndInEachLoop, EndsTheLoopAndTheProgramByItsOwnEnd)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    ASSERT_NO_FATAL_FAILURE((this->*GetParam().enter)());
    EndAndExpectItsOwnEnd(GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Loops, ProgramX11EndInEachLoop,
    testing::Values(LoopCase { "FileMenuSIGTERM", &ProgramX11EndInLoops::OpenTheFileMenu, SIGTERM },
        LoopCase { "FileMenuClose", &ProgramX11EndInLoops::OpenTheFileMenu, 0 },
        LoopCase { "NumberFormatSubmenuSIGHUP", &ProgramX11EndInLoops::OpenTheNumberFormatSubmenu, SIGHUP },
        LoopCase { "ContextMenuSIGINT", &ProgramX11EndInLoops::OpenTheScriptEditorsContextMenu, SIGINT },
        LoopCase { "AboutBoxClose", &ProgramX11EndInLoops::ShowTheAboutBox, 0 },
        LoopCase { "FindDialogsWindowMenuSIGTERM", &ProgramX11EndInLoops::OpenTheFindDialogsWindowMenu, SIGTERM },
        LoopCase { "FindWhatDropDownSIGTERM", &ProgramX11EndInLoops::DropDownTheFindWhatList, SIGTERM },
        LoopCase { "TextDragSIGTERM", &ProgramX11EndInLoops::DragTheScriptsText, SIGTERM },
        LoopCase { "ScrollThumbDragSIGTERM", &ProgramX11EndInLoops::DragTheScrollBarsThumb, SIGTERM }),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// Ctrl+V in the formula field and in the script editor while the clipboard's owner never answers,
// the paste's own wait longer than the end may take: the signal ends the wait at once and the
// program by its own end. The time from the signal to the end is written out.
class ProgramX11EndInAPaste : public ProgramX11EndInLoops, public testing::WithParamInterface<bool> {};

TEST_P(ProgramX11EndInAPaste, ASignalEndsThePastesWaitAndTheProgram)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    const bool inTheScriptEditor = GetParam();
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    ScopedEnv pasteWait("FORMULON_SELECTION_WAIT_MS", std::to_string(2 * kWaitLimitMs));
    ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    ASSERT_TRUE(ClickAt(inTheScriptEditor ? m_scriptTab : m_formulaField));
    if (inTheScriptEditor) {
        ASSERT_TRUE(ClickAt(m_scriptText));
    }
    SilentClipboardOwner owner(m_server.Name());
    ASSERT_TRUE(owner.Connected());
    ASSERT_EQ(Xdotool("key ctrl+v"), 0);
    ASSERT_TRUE(WaitFor([&] { return owner.Asked() > 0; })) << "the program never asked for the clipboard";
    const std::chrono::milliseconds took = EndAndExpectItsOwnEnd(SIGTERM);
    std::printf("from the signal to the end of a paste's wait in the %s: %lld ms\n", inTheScriptEditor ? "script editor" : "formula field",
        static_cast<long long>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(Fields, ProgramX11EndInAPaste, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "ScriptEditor" : "FormulaField"); });

} // namespace
