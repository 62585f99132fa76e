// The real program on an X server of the test's own, with real X input: a box that a running script
// shows keeps the keyboard after a click on the main window (under a window manager, which moves the
// focus on the click) and whatever else activates the main window, and Alt held with another key in the editor's Find dialog arms no menu bar.

#include "app/tests/ProgramX11Fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

class ProgramX11BoxFocus : public ProgramX11 {
protected:
    ProgramX11BoxFocus() { m_pictureName = "formulon-box-focus.png"; }

    // The program on the server under a window manager, on its VBScript page with the editor
    // focused at the end of its text.
    void StartOnTheScriptPage()
    {
        ASSERT_NO_FATAL_FAILURE(FindScriptPagePlaces(m_places));
        ASSERT_TRUE(StartOnServer({}, true)) << "no main window was mapped under openbox";
        ASSERT_TRUE(ClickAt(m_places.scriptTab));
        ASSERT_TRUE(ClickAt(m_places.editor));
        ASSERT_EQ(Xdotool("key ctrl+End"), 0);
    }

    void TearDown() override
    {
        m_program.reset();
        ProgramX11::TearDown();
    }

    Window FocusedWindow()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_x, &focus, &revert);
        return focus;
    }

    // A box of the program's, titled so, other than `except`, once it is mapped.
    std::optional<Window> WaitForBox(const std::string& title, Window except = 0)
    {
        std::optional<Window> box;
        WaitFor([&] { return (box = ProgramWindow(m_x, 0, title, except)).has_value(); });
        return box;
    }

    // A click on the main window's editor beside the box: once the window manager has taken the
    // click, the box has the keyboard.
    ::testing::AssertionResult ClickTheMainWindowAndKeepTheKeys(Window box)
    {
        if (!ClickAt(m_places.firstLine))
            return ::testing::AssertionFailure() << "xdotool failed";
        if (const ::testing::AssertionResult synced = SyncWithTheWindowManager(); !synced)
            return synced;
        if (!WaitFor([&] { return FocusedWindow() == box; }))
            return ::testing::AssertionFailure() << "the focus stayed on window " << FocusedWindow() << ", not the box " << box
                                                 << " (main window " << *m_window << "): " << Picture();
        return ::testing::AssertionSuccess();
    }

    // The main window's title bar, in the window.
    POINT TitleBar()
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_x, *m_window, &attributes);
        return { attributes.width / 2, GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2 };
    }

    // A pager's or task bar's request that the window manager activate the main window.
    void ActivateAsAPager() { AskTheWindowManager(*m_window, "_NET_ACTIVE_WINDOW", 2 /* from a pager */, CurrentTime); }

    ScriptPagePlaces m_places;
};

// One way of activating the main window from outside its client area, while a box is up.
struct Activation {
    const char* name;
    std::function<void()> activate;
};

// A script's MsgBox, InputBox and MsgBox again, each after a click on the main window: Enter
// answers the first, the typed answer reaches the InputBox (the last box's title shows it), Esc
// ends the last.
TEST_F(ProgramX11BoxFocus, AScriptsBoxesKeepTheKeysAfterAClickOnTheMainWindow)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "openbox");
    ASSERT_NO_FATAL_FAILURE(StartOnTheScriptPage());
    for (const char* line : { "Dim x", "MsgBox \"hi\"", "x = InputBox(\"q\")", "MsgBox \"end\", 0, \"answer \" & x" }) {
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_EQ(Xdotool(std::string("type --delay 20 '") + line + "'"), 0);
    }
    ASSERT_TRUE(ClickAt(m_places.run));

    const std::optional<Window> message = WaitForBox("VBScript");
    ASSERT_TRUE(message) << "no message box: " << Picture();
    ASSERT_TRUE(ClickTheMainWindowAndKeepTheKeys(*message));
    ASSERT_EQ(Xdotool("key Return"), 0);

    const std::optional<Window> input = WaitForBox("VBScript", *message);
    ASSERT_TRUE(input) << "Enter did not answer the message box: " << Picture();
    ASSERT_TRUE(ClickTheMainWindowAndKeepTheKeys(*input));
    ASSERT_EQ(Xdotool("type --delay 30 abc"), 0);
    ASSERT_EQ(Xdotool("key Return"), 0);

    const std::optional<Window> answer = WaitForBox("answer abc");
    ASSERT_TRUE(answer) << "the typed answer did not reach the InputBox: " << Picture();
    ASSERT_TRUE(ClickTheMainWindowAndKeepTheKeys(*answer));
    ASSERT_EQ(Xdotool("key Escape"), 0);
    EXPECT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "answer abc").has_value(); })) << "Esc did not end the box: " << Picture();
}

// A script's boxes, each with the main window activated another way meanwhile: a click or a double
// click (which maximises it) on its title bar, a pager's request to the window manager, Alt+Tab,
// another program's focus. Each time the box keeps the keyboard, on the server too: Enter answers
// the message box, each InputBox takes its answer and Enter (the last box's title shows them all),
// and Esc ends the last box after a click on the title bar.
TEST_F(ProgramX11BoxFocus, AScriptsBoxesKeepTheKeysWhateverActivatesTheMainWindow)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "openbox");
    auto clickTheTitleBar = [this] { ASSERT_TRUE(ClickAt(TitleBar())); };
    const std::vector<Activation> activations {
        { "a double click on the title bar", [this] {
             ASSERT_EQ(MoveTo(TitleBar()), 0);
             ASSERT_EQ(Xdotool("click --repeat 2 --delay 80 1"), 0);
         } },
        { "a pager's _NET_ACTIVE_WINDOW", [this] { ActivateAsAPager(); } },
        { "Alt+Tab", [this] { ASSERT_EQ(Xdotool("key alt+Tab"), 0); } },
        { "another program's focus", [this] {
             XSetInputFocus(m_x, *m_window, RevertToParent, CurrentTime);
             XSync(m_x, False);
         } },
    };
    ASSERT_NO_FATAL_FAILURE(StartOnTheScriptPage());
    std::vector<std::string> script { "Dim s", "MsgBox \"hi\", 0, \"IB0\"" };
    for (size_t box = 1; box <= activations.size(); ++box)
        script.push_back("s = s & InputBox(\"p\", \"IB" + std::to_string(box) + "\")");
    script.push_back("MsgBox \"end\", 0, \"answer \" & s");
    for (const std::string& line : script) {
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '" + line + "'"), 0);
    }
    ASSERT_TRUE(ClickAt(m_places.run));

    // The box titled so, after the main window was activated: it has the display's keyboard.
    auto activateAndFind = [&](const std::string& title, const std::function<void()>& activate) -> std::optional<Window> {
        const std::optional<Window> box = WaitForBox(title);
        EXPECT_TRUE(box) << "no box " << title << ": " << Picture();
        if (!box)
            return box;
        activate();
        EXPECT_TRUE(SyncWithTheWindowManager());
        EXPECT_TRUE(WaitFor([&] { return FocusedWindow() == *box; }))
            << "the focus stayed on window " << FocusedWindow() << ", not the box " << *box << " (main window " << *m_window << ")";
        return box;
    };
    ASSERT_TRUE(activateAndFind("IB0", clickTheTitleBar));
    ASSERT_EQ(Xdotool("key Return"), 0);
    std::string answers;
    for (size_t box = 1; box <= activations.size(); ++box) {
        SCOPED_TRACE(activations[box - 1].name);
        ASSERT_TRUE(activateAndFind("IB" + std::to_string(box), activations[box - 1].activate));
        const std::string answer = "a" + std::string(box, 'x');
        answers += answer;
        ASSERT_EQ(Xdotool("type --delay 30 " + answer), 0);
        ASSERT_EQ(Xdotool("key Return"), 0);
    }
    ASSERT_TRUE(activateAndFind("answer " + answers, clickTheTitleBar)) << "the typed answers did not reach the boxes";
    ASSERT_EQ(Xdotool("key Escape"), 0);
    EXPECT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "answer " + answers).has_value(); })) << "Esc did not end the box: " << Picture();
}

// In the Find dialog, Alt+M marks the lines and closes the dialog: releasing Alt arms no menu bar,
// so the next Down moves the editor's caret (the text typed then lands in the script). Alt+Down in
// "Find what" drops the field's history list, whose Down and Enter take the earlier search back.
TEST_F(ProgramX11BoxFocus, AltChordsInTheFindDialogArmNoMenu)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "openbox", "xclip");
    ASSERT_NO_FATAL_FAILURE(StartOnTheScriptPage());
    ASSERT_EQ(Xdotool("key ctrl+Home ctrl+f"), 0);
    ASSERT_TRUE(WaitForBox("Find")) << "no Find dialog: " << Picture();
    ASSERT_EQ(Xdotool("key ctrl+a"), 0);
    ASSERT_EQ(Xdotool("type --delay 30 Option"), 0);
    ASSERT_EQ(Xdotool("key alt+m"), 0);
    ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Find").has_value(); })) << "Mark All kept the dialog: " << Picture();
    ASSERT_EQ(Xdotool("key Down"), 0);
    ASSERT_EQ(Xdotool("type --delay 30 Zq"), 0);
    ASSERT_EQ(Xdotool("key ctrl+a ctrl+c"), 0);
    std::string script;
    EXPECT_TRUE(WaitFor([&] { return (script = Clipboard()).find("Zq") != std::string::npos; }))
        << "the keys after Alt+M went to a menu: \"" << script << "\" " << Picture();
    EXPECT_FALSE(ProgramPopupMapped(m_x)) << "a menu is open: " << Picture();

    ASSERT_EQ(Xdotool("key ctrl+Home ctrl+f"), 0);
    ASSERT_TRUE(WaitForBox("Find")) << "no Find dialog: " << Picture();
    ASSERT_EQ(Xdotool("key ctrl+a BackSpace"), 0);
    ASSERT_EQ(Xdotool("key alt+Down"), 0);
    ASSERT_TRUE(WaitFor([&] { return ProgramPopupMapped(m_x); })) << "no list dropped: " << Picture();
    ASSERT_EQ(Xdotool("key Down Return"), 0);
    ASSERT_EQ(Xdotool("key ctrl+a ctrl+c"), 0);
    std::string field;
    EXPECT_TRUE(WaitFor([&] { return (field = Clipboard()) == "Option"; })) << "\"Find what\" holds \"" << field << "\"";
    EXPECT_TRUE(ProgramWindow(m_x, 0, "Find").has_value()) << "the dialog went: " << Picture();
}

} // namespace
