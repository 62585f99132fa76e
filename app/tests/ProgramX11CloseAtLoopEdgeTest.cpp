// The window manager's close at the edge of a loop nested in a message's handling: as the File menu
// opens or closes, as a script's message box comes up or goes. The program is stopped while the keys,
// the click and the close are sent, so that it reads them together in the order sent, whatever the
// machine's load: the close is never lost, it ends the loop and goes on as a close.

#include "app/tests/ProgramX11Fixture.h"

#include <csignal>
#include <string>
#include <sys/wait.h>

namespace {

class ProgramX11CloseAtLoopEdge : public ProgramX11 {
protected:
    ProgramX11CloseAtLoopEdge() { m_pictureName = "formulon-close-at-loop-edge.png"; }

    void TearDown() override
    {
        if (m_program)
            ::kill(m_program->pid(), SIGCONT);
        m_program.reset();
        ProgramX11::TearDown();
    }

    // What `send` sends reaches the program only once all of it has been sent.
    void SendWhileStopped(const std::function<void()>& send)
    {
        ASSERT_EQ(::kill(m_program->pid(), SIGSTOP), 0);
        send();
        XSync(m_x, False);
        ASSERT_EQ(::kill(m_program->pid(), SIGCONT), 0);
    }

    // The window manager's own close (_NET_CLOSE_WINDOW to the root), as a pager or the title bar's
    // button asks it.
    void CloseThroughTheWindowManager() { AskTheWindowManager(*m_window, "_NET_CLOSE_WINDOW", CurrentTime, 2 /* from a pager */); }

    // The program ended by its own end, with its settings and last content saved.
    void ExpectItsOwnEnd()
    {
        const bool ended = m_program->WaitForExit(kWaitLimit);
        ASSERT_TRUE(ended) << "the program did not end: " << Picture();
        const int status = m_program->ExitStatus();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not its own end: " << status;
        const std::string settings = m_programSettings + "/Formulon";
        EXPECT_NE(TempSettingsFolder::ReadAll(settings + "/registry.txt").find("\"WP\""), std::string::npos) << "the settings were not saved";
        EXPECT_NE(TempSettingsFolder::ReadAll(settings + "/Fln.ini").find("[TAB_FORMEL]"), std::string::npos) << "the last content was not saved";
        m_program.reset();
    }

    bool MenuOpen() { return !ProgramPopups(m_x).empty(); }
};

enum class MenuEdge { KeysThenClose, CloseThenKeys, EscThenClose, CloseThenEsc, KeysThenManagersClose };

struct MenuEdgeCase {
    const char* name;
    MenuEdge edge;
};

void PrintTo(const MenuEdgeCase& edge, std::ostream* out) { *out << edge.name; }

class ProgramX11CloseAtTheFileMenusEdge : public ProgramX11CloseAtLoopEdge, public testing::WithParamInterface<MenuEdgeCase> {};

// Alt+F and the close read together, in either order, as the menu opens; Esc and the close read
// together as it closes; Alt+F with the window manager's close under openbox.
TEST_P(ProgramX11CloseAtTheFileMenusEdge, EndsTheMenuAndTheProgram)
{
    const MenuEdge edge = GetParam().edge;
    const bool managed = edge == MenuEdge::KeysThenManagersClose;
    if (managed) {
        FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "openbox");
    } else {
        FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    }
    ASSERT_TRUE(StartOnServer({}, managed)) << "no main window was mapped";
    ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
    if (edge == MenuEdge::EscThenClose || edge == MenuEdge::CloseThenEsc) {
        ASSERT_EQ(Xdotool("key alt+f"), 0);
        ASSERT_TRUE(WaitFor([&] { return MenuOpen(); })) << "no menu";
    }
    ASSERT_NO_FATAL_FAILURE(SendWhileStopped([&] {
        switch (edge) {
        case MenuEdge::KeysThenClose:
            ASSERT_EQ(Xdotool("key alt+f"), 0);
            CloseFromTheWindowManager();
            break;
        case MenuEdge::CloseThenKeys:
            CloseFromTheWindowManager();
            ASSERT_EQ(Xdotool("key alt+f"), 0);
            break;
        case MenuEdge::EscThenClose:
            ASSERT_EQ(Xdotool("key Escape"), 0);
            CloseFromTheWindowManager();
            break;
        case MenuEdge::CloseThenEsc:
            CloseFromTheWindowManager();
            ASSERT_EQ(Xdotool("key Escape"), 0);
            break;
        case MenuEdge::KeysThenManagersClose:
            ASSERT_EQ(Xdotool("key alt+f"), 0);
            CloseThroughTheWindowManager();
            break;
        }
    }));
    ExpectItsOwnEnd();
}

INSTANTIATE_TEST_SUITE_P(Edges, ProgramX11CloseAtTheFileMenusEdge,
    testing::Values(MenuEdgeCase { "KeysThenClose", MenuEdge::KeysThenClose }, MenuEdgeCase { "CloseThenKeys", MenuEdge::CloseThenKeys },
        MenuEdgeCase { "EscThenClose", MenuEdge::EscThenClose }, MenuEdgeCase { "CloseThenEsc", MenuEdge::CloseThenEsc },
        MenuEdgeCase { "KeysThenManagersClose", MenuEdge::KeysThenManagersClose }),
    [](const testing::TestParamInfo<MenuEdgeCase>& info) { return std::string(info.param.name); });

enum class BoxEdge { RunThenClose, WhileUp, AnswerThenClose };

struct BoxEdgeCase {
    const char* name;
    BoxEdge edge;
};

void PrintTo(const BoxEdgeCase& edge, std::ostream* out) { *out << edge.name; }

class ProgramX11CloseAtAScriptBoxsEdge : public ProgramX11CloseAtLoopEdge, public testing::WithParamInterface<BoxEdgeCase> {};

// A script that shows two boxes, one after the other. The close comes with the click on Run (as the
// first box comes up), while the first box is up and the program rests, or with the Return that
// answers it (as the second comes up): the boxes go, the program asks about the changed script and
// ends; no box of the script's is left.
TEST_P(ProgramX11CloseAtAScriptBoxsEdge, EndsTheBoxTheScriptAndTheProgram)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    const BoxEdge edge = GetParam().edge;
    ScriptPagePlaces places;
    ASSERT_NO_FATAL_FAILURE(StartForTheScriptPage(places));
    const std::vector<std::string> script { "MsgBox \"first\"", "MsgBox \"second\"" };
    if (edge == BoxEdge::RunThenClose) {
        ASSERT_NO_FATAL_FAILURE(TypeScript(places, script));
        ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
        ASSERT_NO_FATAL_FAILURE(SendWhileStopped([&] {
            ASSERT_TRUE(ClickAt(places.run));
            CloseFromTheWindowManager();
        }));
    } else {
        ASSERT_NO_FATAL_FAILURE(RunUntilTheMessageBox(places, script));
        ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
        ASSERT_NO_FATAL_FAILURE(SendWhileStopped([&] {
            if (edge == BoxEdge::AnswerThenClose) {
                ASSERT_EQ(Xdotool("key Return"), 0);
            }
            CloseFromTheWindowManager();
        }));
    }
    ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "no save question: " << Picture();
    EXPECT_FALSE(ProgramWindow(m_x, 0, "VBScript").has_value()) << "a box of the script's stayed: " << Picture();
    ASSERT_EQ(Xdotool("key n"), 0);
    ExpectItsOwnEnd();
}

INSTANTIATE_TEST_SUITE_P(Edges, ProgramX11CloseAtAScriptBoxsEdge,
    testing::Values(BoxEdgeCase { "RunThenClose", BoxEdge::RunThenClose }, BoxEdgeCase { "WhileUp", BoxEdge::WhileUp },
        BoxEdgeCase { "AnswerThenClose", BoxEdge::AnswerThenClose }),
    [](const testing::TestParamInfo<BoxEdgeCase>& info) { return std::string(info.param.name); });

} // namespace
