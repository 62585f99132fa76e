// The real program on an X server of the test's own, with real X input: a box that a running script
// shows keeps the keyboard after a click on the main window (under a window manager, which moves the
// focus on the click), and Alt held with another key in the editor's Find dialog arms no menu bar.

#include "app/tests/ProgramX11Fixture.h"

#include <optional>
#include <string>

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

    // A click on the main window's editor beside the box: once the window manager has moved
    // the focus on the click, the box has the keyboard again.
    ::testing::AssertionResult ClickTheMainWindowAndKeepTheKeys(Window box)
    {
        const Window root = DefaultRootWindow(m_x);
        const Atom activeWindow = XInternAtom(m_x, "_NET_ACTIVE_WINDOW", False);
        XSelectInput(m_x, root, PropertyChangeMask);
        XSync(m_x, False);
        XEvent event;
        while (XCheckTypedWindowEvent(m_x, root, PropertyNotify, &event)) {
        }
        if (!ClickAt(m_places.firstLine))
            return ::testing::AssertionFailure() << "xdotool failed";
        if (!WaitFor([&] {
                while (XCheckTypedWindowEvent(m_x, root, PropertyNotify, &event))
                    if (event.xproperty.atom == activeWindow)
                        return true;
                return false;
            }))
            return ::testing::AssertionFailure() << "the window manager never moved the focus";
        if (!WaitFor([&] { return FocusedWindow() == box; }))
            return ::testing::AssertionFailure() << "the focus stayed on window " << FocusedWindow() << ", not the box " << box
                                                 << " (main window " << *m_window << "): " << Picture();
        return ::testing::AssertionSuccess();
    }

    ScriptPagePlaces m_places;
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
