// The real program on an X server of the test's own, with a script of one long line: taking back a
// Replace All in it, at Esc or by Ctrl+Z, draws a covered part of the window while it goes, not
// only once it is over; an edit that would make a line too wide is refused, told, and breaks nothing.


#include "app/tests/ProgramX11Fixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class ProgramX11LongLine : public ProgramX11 {
protected:
    ProgramX11LongLine() { m_pictureName = "formulon-long-line.png"; }

    void TearDown() override
    {
        if (m_program)
            ::kill(m_program->pid(), SIGCONT);
        ProgramX11::TearDown();
    }

    // The start of the page's first two lines as the server shows them.
    std::vector<COLORREF> StartOfLine() { return ServerArea(m_x, *m_window, m_startOfLine); }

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
        ScriptPagePlaces places;
        ASSERT_NO_FATAL_FAILURE(FindScriptPagePlaces(places));
        {
            ScopedEnv parts("FORMULON_REPLACE_ALL_BLOCK", "65536");
            ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
        }
        ASSERT_TRUE(ClickAt(places.scriptTab));
        ASSERT_TRUE(ClickAt(places.editor));
        ASSERT_NO_FATAL_FAILURE(LoadContent(path));
        ASSERT_EQ(Xdotool("key ctrl+Home ctrl+h"), 0);
        ASSERT_NO_FATAL_FAILURE(FillInTheReplaceDialog("total", "sum"));
        ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
        // The start of the page's first two lines and what lies above them, where the dialog does
        // not reach: the long line is the second (the caret is hidden while the dialog has the focus).
        const POINT text = places.text;
        const SIZE character = places.character;
        m_startOfLine = { text.x, text.y - 2 * character.cy, text.x + 30 * character.cx, text.y + 2 * character.cy };
        m_asItWas = StartOfLine();
    }

    // With the program stopped: the keys pressed and the start of the long line covered and
    // uncovered, so that the program sees both when it goes on. Then whether it draws the area
    // anew while the first part of the line still shows its replacements (drawn from the start of
    // the work), before the program comes to rest.
    ::testing::AssertionResult DrawsWhileTheLineIsTakenBack(const std::string& keys, const std::vector<COLORREF>& replaced)
    {
        ::kill(m_program->pid(), SIGSTOP);
        if (Xdotool("key " + keys) != 0)
            return ::testing::AssertionFailure() << "xdotool failed";
        CoverAndUncover(m_startOfLine);
        ::kill(m_program->pid(), SIGCONT);
        bool drawnMeanwhile = false;
        if (!WaitUntilAtRest([&] { drawnMeanwhile = drawnMeanwhile || StartOfLine() == replaced; }))
            return ::testing::AssertionFailure() << "the work did not end as it should: " << Picture();
        if (!drawnMeanwhile)
            return ::testing::AssertionFailure() << "nothing was drawn until the line was back";
        return ::testing::AssertionSuccess();
    }

    RECT m_startOfLine {};
    std::vector<COLORREF> m_asItWas;
};

// Esc once the first part of the line is seen replaced: the parts written are taken back, the last
// first. The start of the line, covered once the program has answered a first cover (at latest
// where it saw the Esc), is drawn again while it still shows its replacements, and the line comes
// back as it was, the dialog staying for the next Esc.
TEST_F(ProgramX11LongLine, EscDrawsTheWindowWhileAReplaceAllIsTakenBack)
{
    ASSERT_NO_FATAL_FAILURE(PrepareReplaceAll());
    ASSERT_EQ(Xdotool("key --delay 100 alt+a"), 0);
    std::vector<COLORREF> replaced;
    ASSERT_TRUE(WaitFor([&] { return (replaced = StartOfLine()) != m_asItWas; })) << "the first part was never drawn: " << Picture();
    // Esc there before the program writes on. Each cover is made with the program stopped, and the
    // program is stopped again once the test sees the area drawn: between the two covers it goes on
    // only as long as the test takes to look, not while the test covers the area again.
    ::kill(m_program->pid(), SIGSTOP);
    ASSERT_EQ(Xdotool("key Escape"), 0);
    std::vector<COLORREF> shown;
    for (int cover = 0; cover < 2; ++cover) {
        CoverAndUncover(m_startOfLine);
        ::kill(m_program->pid(), SIGCONT);
        ASSERT_TRUE(WaitFor([&] { return (shown = StartOfLine()) == replaced || shown == m_asItWas; }))
            << "the covered area was not drawn: " << Picture();
        ::kill(m_program->pid(), SIGSTOP);
    }
    ::kill(m_program->pid(), SIGCONT);
    EXPECT_TRUE(shown == replaced) << "nothing was drawn while the line was taken back";
    EXPECT_TRUE(WaitFor([&] { return StartOfLine() == m_asItWas; })) << "the line is not as it was: " << Picture();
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
    const std::vector<COLORREF> replaced = StartOfLine();
    ASSERT_NE(replaced, m_asItWas) << Picture();
    EXPECT_TRUE(DrawsWhileTheLineIsTakenBack("ctrl+z", replaced));
}

// A script whose first line is 2,046 characters long, both lines selected with the keys and Tab:
// the box tells that a line would pass the limit, and Save writes the file's own bytes again, the
// string not cut in two.
TEST_F(ProgramX11LongLine, TabThatWouldMakeALineTooWideIsToldAndTheSavedFileIsAsItWas)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    const std::string bytes = "x = \"" + std::string(2040, 'q') + "\"\r\nMsgBox x\r\n";
    const std::string path = MadeFilesFolder() + "/limit.vbs";
    TempSettingsFolder::WriteAll(path, bytes);
    ScriptPagePlaces places;
    ASSERT_NO_FATAL_FAILURE(FindScriptPagePlaces(places));
    ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    ASSERT_TRUE(ClickAt(places.scriptTab));
    ASSERT_TRUE(ClickAt(places.editor));
    ASSERT_NO_FATAL_FAILURE(LoadContent(path));
    ASSERT_TRUE(ClickAt(places.editor));
    ASSERT_EQ(Xdotool("key --delay 50 ctrl+Home shift+Down shift+Down Tab"), 0);
    std::optional<Window> box;
    ASSERT_TRUE(WaitFor([&] { return (box = ProgramWindow(m_x, 0, "Formulon")).has_value(); })) << "nothing was told: " << Picture();
    EXPECT_TRUE(WaitFor([&] { return BoxShowsLine(*box, L"Cannot change the text. Line would exceed 2048 characters."); })) << Picture();
    ASSERT_EQ(Xdotool("key Return"), 0);
    ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
    // The file taken away first: what is there after Save is what the editor wrote.
    ASSERT_TRUE(std::filesystem::remove(path));
    ASSERT_EQ(Xdotool("key ctrl+s"), 0);
    std::string saved;
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream file(path, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(file), {});
        return saved == bytes;
    })) << "saved " << saved.size() << " bytes: " << saved.substr(0, 80);
}

} // namespace
