// The real program on an X server of the test's own: Replace All of regular expressions in the
// script editor, as a user gives it with real keys, checked in the file the editor then saves.

#include "app/tests/ProgramX11Fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <signal.h>

namespace {

class ProgramX11Regex : public ProgramX11 {
protected:
    // The program on the X server with a file of bytes loaded into its script editor, which has the
    // focus; path takes the file's.
    void StartWithFile(const std::string& name, const std::string& bytes, std::string& path)
    {
        ScriptPagePlaces places;
        ASSERT_NO_FATAL_FAILURE(FindScriptPagePlaces(places));
        m_editor = places.editor;
        m_places = places;
        path = MadeFilesFolder() + "/" + name;
        TempSettingsFolder::WriteAll(path, bytes);
        ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
        ASSERT_TRUE(ClickAt(places.scriptTab));
        ASSERT_TRUE(ClickAt(places.editor));
        ASSERT_NO_FATAL_FAILURE(LoadContent(path));
        ASSERT_TRUE(ClickAt(places.editor));
    }
    // Save (Ctrl+S) writes the loaded file again, which then holds the bytes expected.
    void ExpectSaved(const std::string& path, const std::string& expected)
    {
        ASSERT_TRUE(ClickAt(m_editor));
        ASSERT_EQ(Xdotool("key ctrl+s"), 0);
        std::string saved;
        EXPECT_TRUE(WaitFor([&] {
            std::ifstream file(path, std::ios::binary);
            saved.assign(std::istreambuf_iterator<char>(file), {});
            return saved == expected;
        })) << "saved: " << saved;
    }
    // In the Replace dialog (Ctrl+H): the find and replacement texts typed, then more keys, then
    // Replace All over the whole file, and its box closed.
    void ReplaceAll(const std::string& find, const std::string& replacement, const std::string& keys)
    {
        ASSERT_NO_FATAL_FAILURE(Press(find, replacement, keys + " alt+o alt+a"));
    }
    // Replace pressed twice: the first press selects the match, the second replaces it and selects
    // the next (the replacement holds one).
    void ReplaceOnce(const std::string& find, const std::string& replacement)
    {
        ASSERT_NO_FATAL_FAILURE(Press(find, replacement, "alt+o alt+r alt+r", false));
    }
    // Replace pressed from the text's start: once to find the first match, then once for each
    // match replaced; the search may end in a box.
    void ReplaceThrough(const std::string& find, const std::string& replacement, int presses, bool endsInBox)
    {
        ASSERT_TRUE(ClickAt(m_editor));
        ASSERT_EQ(Xdotool("key ctrl+Home"), 0);
        std::string keys = "alt+o";
        for (int press = 0; press < presses; ++press)
            keys += " alt+r";
        ASSERT_NO_FATAL_FAILURE(Press(find, replacement, keys, endsInBox));
    }
    // The file written with bytes again and loaded afresh.
    void Reload(const std::string& path, const std::string& bytes)
    {
        TempSettingsFolder::WriteAll(path, bytes);
        ASSERT_TRUE(ClickAt(m_editor));
        ASSERT_NO_FATAL_FAILURE(LoadContent(path));
        ASSERT_TRUE(ClickAt(m_editor));
    }
    // The Find dialog (Ctrl+F) with the pattern typed into its emptied field and regular expression
    // ticked when asked (the dialog keeps it), the program at rest.
    void TypeIntoTheFindDialog(const std::string& pattern, bool tick)
    {
        ASSERT_EQ(Xdotool("key ctrl+f"), 0);
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Find").has_value(); })) << "no Find dialog";
        ASSERT_EQ(Xdotool("key End shift+Home BackSpace"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '" + pattern + "'"), 0);
        if (tick) {
            ASSERT_EQ(Xdotool("key --delay 100 alt+e"), 0);
        }
        ASSERT_TRUE(WaitUntilAtRest());
    }

private:
    // The Replace dialog opened, its fields emptied as a user does it and the texts typed, then the
    // keys, which may end in a box; the box and the dialog closed.
    void Press(const std::string& find, const std::string& replacement, const std::string& keys, bool box = true)
    {
        ASSERT_EQ(Xdotool("key ctrl+h"), 0);
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Replace").has_value(); })) << "no Replace dialog";
        ASSERT_EQ(Xdotool("key End shift+Home BackSpace"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '" + find + "'"), 0);
        ASSERT_EQ(Xdotool("key --delay 100 alt+p End shift+Home BackSpace"), 0);
        if (!replacement.empty()) {
            ASSERT_EQ(Xdotool("type --delay 20 '" + replacement + "'"), 0);
        }
        ASSERT_EQ(Xdotool("key --delay 100 " + keys), 0);
        if (box) {
            ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "no box: " << Picture();
            ASSERT_EQ(Xdotool("key Escape"), 0);
            ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed: " << Picture();
        }
        ASSERT_EQ(Xdotool("key Escape"), 0);
        ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Replace").has_value(); })) << "the dialog stayed: " << Picture();
    }

    POINT m_editor {};

protected:
    ScriptPagePlaces m_places;
};


// A replacement whose pattern looks ahead of the match, and $ on text of CR LF lines: the saved
// file holds the replacement where the match was, and a ";" before each line break, none inside one.
TEST_F(ProgramX11Regex, ReplaceAllOfALookaheadAndOfALineEndSavesWhatAScriptWouldMake)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    std::string path;
    ASSERT_NO_FATAL_FAILURE(StartWithFile("lines.vbs", "abc abd\r\nbcb\r\n", path));

    // Regular expression ticked (alt+e) once: the dialog keeps it.
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("b(?=c)", "X", "alt+e"));
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("$", ";", ""));
    ExpectSaved(path, "aXc abd;\r\nXcb;\r\n;");
}

// An emptied "Replace with" field deletes the matches, whatever the history holds, in plain text
// and with a regular expression; a match over line breaks is replaced whole, by Replace All and by
// Replace alike.
TEST_F(ProgramX11Regex, AnEmptiedReplacementDeletesAndAMatchOverLineBreaksIsReplacedWhole)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    std::string path;
    ASSERT_NO_FATAL_FAILURE(StartWithFile("breaks.vbs", "a b a c b\r\nxy\r\nab b\r\n", path));

    ASSERT_NO_FATAL_FAILURE(ReplaceAll("a", "X", ""));
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("b", "", "")); // the history's newest is X
    ASSERT_NO_FATAL_FAILURE(ReplaceAll(" +$", "", "alt+e")); // regular expression, the field emptied again
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("\\r\\n", "$&$&", ""));
    ASSERT_NO_FATAL_FAILURE(ReplaceOnce("y\\r\\n\\r\\nX", "<$&>"));
    ExpectSaved(path, "X  X c\r\n\r\nx<y\r\n\r\nX>\r\n\r\n");
}

// On a file of CR LF lines a pattern that matches one character of a line break replaces that
// character, and an empty match is replaced where it stands: Replace pressed through the text
// writes what Replace All writes.
TEST_F(ProgramX11Regex, LineBreakCharactersAndEmptyMatchesAreReplacedAsReplaceAllReplacesThem)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    const std::string lines = "ab\r\ncd\r\n";
    std::string path;
    ASSERT_NO_FATAL_FAILURE(StartWithFile("crlf.vbs", lines, path));
    struct Row {
        const char* find;
        const char* replacement;
        const char* saved;  // by Replace All
        int presses;        // Replace pressed from the text's start, to find the first match and then to replace
        bool endsInBox;     // Replace's last search finds nothing
        const char* replaced; // by those presses
    };
    // The first \n replaced leaves a lone CR, which ends its line: the next match is found, not replaced.
    const Row rows[] = {
        { "\\s", "_", "ab__cd__", 5, true, "ab__cd__" },
        { "\\n", "_", "ab\r_cd\r_", 2, false, "ab\r_cd\r\n" },
        { "\\r\\n", "_", "ab_cd_", 3, true, "ab_cd_" },
        { "^", ">", ">ab\r\n>cd\r\n>", 4, false, ">ab\r\n>cd\r\n>" },
    };
    bool ticked = false; // the dialog keeps Regular expression once ticked (alt+e)
    for (const Row& row : rows) {
        SCOPED_TRACE(row.find);
        ASSERT_NO_FATAL_FAILURE(ReplaceAll(row.find, row.replacement, ticked ? "" : "alt+e"));
        ticked = true;
        ExpectSaved(path, row.saved);
        ASSERT_NO_FATAL_FAILURE(Reload(path, lines));
        ASSERT_NO_FATAL_FAILURE(ReplaceThrough(row.find, row.replacement, row.presses, row.endsInBox));
        ExpectSaved(path, row.replaced);
        ASSERT_NO_FATAL_FAILURE(Reload(path, lines));
    }
}

// A file with lone CRs, edited with real keys: the text after a lone CR is a line of its own, which
// Find Next (of plain text, and of a pattern that looks behind at the CR) selects and typing then
// replaces; Ctrl+C with nothing selected copies the caret's line with its lone CR; Replace pressed
// through the text writes what Replace All writes, $ matching at the end of every line. Each file
// saved holds every other byte as it was loaded.
TEST_F(ProgramX11Regex, ALoneCarriageReturnEndsALineForFindTypingCopyAndReplace)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "xclip");
    const std::string text = "word1 word2\rword3\nab\rcd\r\nef";
    std::string path;
    ASSERT_NO_FATAL_FAILURE(StartWithFile("lone-cr.vbs", text, path));
    ASSERT_EQ(Xdotool("key ctrl+Home"), 0);

    // Find Next closes the Find dialog once it has found the text.
    const auto findAndType = [&](const std::string& pattern, bool tick, const std::string& typed) {
        ASSERT_NO_FATAL_FAILURE(TypeIntoTheFindDialog(pattern, tick));
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Find").has_value(); })) << "nothing found: " << Picture();
        ASSERT_EQ(Xdotool("type '" + typed + "'"), 0);
    };
    ASSERT_NO_FATAL_FAILURE(findAndType("word3", false, "@"));
    ExpectSaved(path, "word1 word2\r@\nab\rcd\r\nef");
    ASSERT_EQ(Xdotool("key ctrl+Home Down Down ctrl+c"), 0);
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == "ab\r"; })) << "copied: " << Clipboard();
    ASSERT_NO_FATAL_FAILURE(findAndType("(?<=\\r)cd", true, "#"));
    ExpectSaved(path, "word1 word2\r@\nab\r#\r\nef");

    const std::string ended = "word1 word2 <\rword3 <\nab <\rcd <\r\nef <";
    ASSERT_NO_FATAL_FAILURE(Reload(path, text));
    ASSERT_NO_FATAL_FAILURE(ReplaceThrough("$", " <", 6, false));
    ExpectSaved(path, ended);
    ASSERT_NO_FATAL_FAILURE(Reload(path, text));
    ASSERT_NO_FATAL_FAILURE(ReplaceAll("$", " <", ""));
    ExpectSaved(path, ended);
}

// A pattern that needs too much backtracking (a line of 30,000 a's and a b for "(a|aa)+$") is told
// with the line, at once; a long search of another pattern draws the window meanwhile and ends at
// Esc, and Esc again closes the dialog: nothing is told and the saved file is as it was.
TEST_F(ProgramX11Regex, ARunawayPatternIsToldAndALongSearchEndsAtEsc)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    std::string text = "x\r\n" + std::string(30000, 'a') + "b\r\ny\r\n";
    for (int i = 0; i < 50000; ++i)
        text += std::string(20, 'a') + "b\r\n";
    std::string path;
    ASSERT_NO_FATAL_FAILURE(StartWithFile("runaway.vbs", text, path));
    ASSERT_EQ(Xdotool("key ctrl+Home"), 0);

    ASSERT_NO_FATAL_FAILURE(TypeIntoTheFindDialog("(a|aa)+$", true));
    ASSERT_EQ(Xdotool("key Return"), 0);
    std::optional<Window> box;
    ASSERT_TRUE(WaitFor([&] { return (box = ProgramWindow(m_x, 0, "Formulon")).has_value(); })) << "nothing was told: " << Picture();
    EXPECT_TRUE(WaitFor([&] { return BoxShowsLine(*box, L"near line 2."); })) << Picture();
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
    ASSERT_EQ(Xdotool("key Escape"), 0);
    ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Find").has_value(); })) << "the dialog stayed";

    // Each of the 50,000 runs of a's below backtracks a while at each place. The start of the first
    // lines, where the dialog does not reach, covered and uncovered after the search began (with
    // the program stopped, so that it sees the keys first): drawn anew while the search goes on.
    const RECT firstLines { m_places.text.x, m_places.text.y - 2 * m_places.character.cy, m_places.text.x + 20 * m_places.character.cx,
        m_places.text.y + m_places.character.cy };
    ASSERT_EQ(Xdotool("key ctrl+Home Down Down Down"), 0); // below the line told of
    ASSERT_NO_FATAL_FAILURE(TypeIntoTheFindDialog("(a|aa)+[^ab]", false));
    const std::vector<COLORREF> asItWas = ServerArea(m_x, *m_window, firstLines);
    ASSERT_EQ(Xdotool("key Return"), 0);
    ::kill(m_program->pid(), SIGSTOP);
    CoverAndUncover(firstLines);
    ::kill(m_program->pid(), SIGCONT);
    EXPECT_TRUE(WaitFor([&] { return ServerArea(m_x, *m_window, firstLines) == asItWas; })) << "not drawn: " << Picture();
    EXPECT_FALSE(ProgramWindow(m_x, 0, "Formulon").has_value()) << "the search ended by itself: " << Picture();
    // Esc ends the search, and the next closes the dialog.
    ASSERT_EQ(Xdotool("key --delay 200 Escape Escape"), 0);
    EXPECT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Find").has_value(); })) << "the search went on: " << Picture();
    EXPECT_TRUE(WaitUntilAtRest());
    EXPECT_FALSE(ProgramWindow(m_x, 0, "Formulon").has_value()) << "something was told: " << Picture();
    ExpectSaved(path, text);
}

} // namespace
