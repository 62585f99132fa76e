// The real program on an X server of the test's own: Replace All of regular expressions in the
// script editor, as a user gives it with real keys, checked in the file the editor then saves.

#include "app/tests/ProgramX11Fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class ProgramX11Regex : public ProgramX11 {
protected:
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
};

// A replacement whose pattern looks ahead of the match, and $ on text of CR LF lines: the saved
// file holds the replacement where the match was, and a ";" before each line break, none inside one.
TEST_F(ProgramX11Regex, ReplaceAllOfALookaheadAndOfALineEndSavesWhatAScriptWouldMake)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    ScriptPagePlaces places;
    ASSERT_NO_FATAL_FAILURE(FindScriptPagePlaces(places));
    const std::string folder = MadeFilesFolder();
    TempSettingsFolder::WriteAll(folder + "/lines.vbs", "abc abd\r\nbcb\r\n");
    ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    ASSERT_TRUE(ClickAt(places.scriptTab));
    ASSERT_TRUE(ClickAt(places.editor));
    ASSERT_NO_FATAL_FAILURE(LoadContent(folder + "/lines.vbs"));
    ASSERT_TRUE(ClickAt(places.editor));

    // Regular expression ticked (alt+e) once: the dialog keeps it.
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("b(?=c)", "X", "alt+e"));
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("$", ";", ""));

    // Save (Ctrl+S) writes the loaded file again.
    ASSERT_TRUE(ClickAt(places.editor));
    ASSERT_EQ(Xdotool("key ctrl+s"), 0);
    std::string saved;
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream file(folder + "/lines.vbs", std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(file), {});
        return saved == "aXc abd;\r\nXcb;\r\n;";
    })) << "saved: " << saved;
}

} // namespace
