/*
 * Tests the text model behind the editor: setting and reading text with any kind of line break,
 * encoding it a slice at a time, the undo and redo history with its limit, groups and merges, the
 * save point, refusal of edits that would leave a line too wide, line flags, tab columns and the
 * notices sent to observers. Each test uses a fixture that attaches a test language to a model and
 * empties it. Text is read back whole after each edit and compared, often with a check that the
 * buffer's line index matches that text. Undo and redo then show each step gives back exactly the
 * text and lines it left.
 */
#include "editor/Edit.h"
#include "editor/TextSliceEncoder.h"

#include "EditTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

using divuzura::foundation::CMvcCommand;
using namespace edittest;

namespace {

class EditModel : public testing::Test {
protected:
    // Attaches the language before ResetContent, so the model is emptied with that language in
    // place.
    EditModel()
    {
        m_edit.AttachLangConfig(m_language.get());
        m_edit.ResetContent();
    }
    // Detaches the language in the destructor body, before any member is destroyed.
    ~EditModel() override { m_edit.AttachLangConfig(nullptr); }

    // Reads the whole text through GetAllText, so comparisons see every character, line breaks
    // included.
    CString Text()
    {
        CString text;
        m_edit.GetAllText(text);
        return text;
    }

    // Declared before m_edit, so the language exists before the model is built and is destroyed
    // after it.
    std::unique_ptr<SECEditLangConfig> m_language = MakeTestLanguage();
    SECEdit m_edit;
};

TEST_F(EditModel, SetTextLeavesTheModelModifiedWithNoHistory)
{
    m_edit.SetText(L"Option Explicit\r\n");
    EXPECT_TRUE(m_edit.IsModified());
    // The trailing CR LF starts an empty second line, so the count is 2.
    EXPECT_EQ(m_edit.GetLineCount(), 2);
    // A null result means there was no step to undo.
    EXPECT_EQ(m_edit.Undo(), nullptr);
    EXPECT_TRUE(m_edit.IsModified()) << "the set text differs from every saved state";
    EXPECT_EQ(Text(), L"Option Explicit\r\n");
}

TEST_F(EditModel, AllTextIncludesWhatFollowsALoneCarriageReturn)
{
    m_edit.SetText(L"first\nsecond\rthird");
    EXPECT_EQ(m_edit.GetLineLength(1), 6);
    EXPECT_EQ(Text(), L"first\nsecond\rthird");
}

// The text encoded a slice at a time is the whole text's UTF-8, in as many slices as its characters
// fill: a long line is cut inside, many short lines are taken together, a character beyond one byte
// or a line's end may fall on a slice's edge.
TEST_F(EditModel, TheTextEncodedASliceAtATimeIsTheWholeText)
{
    constexpr int slice = TextSliceEncoder::kSliceCharacters;
    // Builds numbered lines, each with a two-byte UTF-8 character, until the text is at least
    // three slices long.
    const std::wstring lines = [] {
        std::wstring text;
        for (int n = 0; text.size() < 3 * slice; ++n)
            text += L"x = x + " + std::to_wstring(n) + L" ' \u00e9\r\n";
        return text;
    }();
    const struct Case {
        const char* name;
        std::wstring text;
    } cases[] = {
        { "empty", L"" },
        { "a few lines", L"a = 1\r\nb = \u00e9\rc\r\n" },
        { "one slice exactly", std::wstring(slice, L'a') },
        { "one long line", std::wstring(slice - 1, L'a') + L"\u20ac\U0001F600" + std::wstring(slice, L'b') + L"\r\nend" },
        { "a line's end on the edge", std::wstring(slice - 1, L'a') + L"\r\n" + std::wstring(10, L'b') },
        { "many short lines", lines },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The guard lives only while the text is set; the length check below shows the line
            // breaks were kept as given.
            SECEdit::InsertionKeptWhole asGiven(m_edit);
            m_edit.SetText(c.text.c_str());
        }
        TextSliceEncoder encoder(m_edit);
        // EncodeSlice returns true once the last slice is done, so the count starts at 1 for that
        // final call.
        int slices = 1;
        while (!encoder.EncodeSlice())
            ++slices;
        const CString text = Text();
        EXPECT_EQ(text.GetLength(), static_cast<int>(c.text.size())) << "lines kept as given";
        EXPECT_EQ(encoder.Take(), text.ToUtf8());
        // Expected slices are the length divided by the slice size, rounded up, with at least one
        // for empty text; a text of two slices plus one character takes 3.
        EXPECT_EQ(slices, std::max(1, (text.GetLength() + slice - 1) / slice));
    }
}

TEST_F(EditModel, UndoAndRedoRestoreTextWithLineBreaks)
{
    m_edit.InsertText(0, 0, L"first\r\nsecond\r\nthird");
    m_edit.DeleteText(0, 3, 2, 2);
    EXPECT_EQ(Text(), L"firird");
    ASSERT_NE(m_edit.Undo(), nullptr);
    EXPECT_EQ(Text(), L"first\r\nsecond\r\nthird");
    ASSERT_NE(m_edit.Redo(), nullptr);
    EXPECT_EQ(Text(), L"firird");
    // The first undo takes back the deletion and the second the insertion, leaving the empty text
    // with its single line.
    m_edit.Undo();
    m_edit.Undo();
    EXPECT_EQ(Text(), L"");
    EXPECT_EQ(m_edit.GetLineCount(), 1);
    m_edit.Redo();
    EXPECT_EQ(Text(), L"first\r\nsecond\r\nthird");
}

// An undo inside an attempt closes the attempt's step, which the closing logs: the attempt, kept
// or ended, then leaves that step to the history alone, whether it holds edits or none.
TEST_F(EditModel, AStepAnUndoClosesInsideAnAttemptBelongsToTheHistory)
{
    // Runs all four combinations of keeping or ending the attempt, with or without an edit inside
    // it.
    for (const bool keep : { true, false }) {
        for (const bool edited : { true, false }) {
            SCOPED_TRACE(testing::Message() << "keep " << keep << ", edited " << edited);
            // SetText leaves no history, so each pass starts with none to undo.
            m_edit.SetText(L"abc");
            {
                SECEdit::Attempt attempt(m_edit);
                if (edited) {
                    ASSERT_TRUE(m_edit.InsertText(0, 3, L"d"));
                }
                m_edit.Undo();
                if (keep)
                    attempt.Keep();
            }
            EXPECT_EQ(Text(), L"abc");
            EXPECT_EQ(m_edit.GetUndoCount(), 0);
            // Only an inserted "d" leaves a step to redo; an attempt with no edit leaves nothing.
            EXPECT_EQ(m_edit.GetRedoCount(), edited ? 1 : 0);
            if (edited) {
                ASSERT_NE(m_edit.Redo(), nullptr);
                EXPECT_EQ(Text(), L"abcd");
            }
        }
    }
}

// Random insertions and deletions, some grouped, some refused as too wide, CRs and LFs among
// them: undoing every step gives back each earlier text exactly, and redoing each later one, every
// time with the lines of that text.
TEST_F(EditModel, ScatteredEditsUndoAndRedoExactly)
{
    unsigned seed = 777;
    // A fixed-seed generator, so every run makes the same edits; next(range) drops the low 8 bits
    // and returns 0 to range - 1.
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    // texts[k] is the text after k kept steps. 200 steps stay under the 256-step history, so each
    // index equals an undo count.
    std::vector<CString> texts { Text() };
    for (int step = 0; step < 200; ++step) {
        // One step in five on average groups three edits into one.
        const bool grouped = next(5) == 0;
        if (grouped)
            m_edit.GroupEdits(TRUE);
        for (int edit = 0; edit < (grouped ? 3 : 1); ++edit) {
            const int line = static_cast<int>(next(m_edit.GetLineCount()));
            // The column may equal the line's length, which places the edit at the line's end.
            const int column = static_cast<int>(next(m_edit.GetLineLength(line) + 1));
            if (next(3) != 0) {
                CString text;
                const unsigned kind = next(10);
                // One insertion in ten is 1,500 to 2,999 characters on one line, wide enough to be
                // refused.
                if (kind == 0)
                    text = CString(L'w', 1500 + next(1500)); // may be refused as too wide
                else
                    for (unsigned n = next(12) + 1; n > 0; --n)
                        text += std::wstring_view(L"ab \t{}\"\r\n\0", 10)[next(10)];
                if (!m_edit.InsertText(line, column, text, text.GetLength())) {
                    ASSERT_GT(m_edit.GetRefusedWidth(), 0) << step;
                }
            } else {
                // A deletion reaches at most two lines further, clipped to the last line; on a
                // single line its end is clipped to that line's length.
                const int endLine = std::min(m_edit.GetLastLine(), line + static_cast<int>(next(3)));
                const int endColumn = endLine == line ? std::min(m_edit.GetLineLength(line), column + static_cast<int>(next(20)))
                                                      : static_cast<int>(next(m_edit.GetLineLength(endLine) + 1));
                if (!m_edit.DeleteText(line, column, endLine, endColumn)) {
                    ASSERT_GT(m_edit.GetRefusedWidth(), 0) << step;
                }
            }
            ASSERT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), Text().view())) << step;
            // Coloring is asked for between edits, so it is built up while the text keeps
            // changing.
            m_edit.GetLineColor(static_cast<int>(next(m_edit.GetLineCount())));
        }
        if (grouped)
            m_edit.GroupEdits(FALSE);
        // A new text is recorded only when the undo count grew; an edit refused as a whole adds no
        // step.
        if (m_edit.GetUndoCount() > static_cast<int>(texts.size()) - 1)
            texts.push_back(Text()); // a step refused whole is none
    }
    // Undoes from the newest step back to the first, matching each earlier text in turn.
    for (int step = static_cast<int>(texts.size()) - 2; step >= 0; --step) {
        ASSERT_NE(m_edit.Undo(), nullptr) << step;
        ASSERT_EQ(Text(), texts[step]) << step;
        ASSERT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), Text().view())) << step;
    }
    EXPECT_EQ(m_edit.Undo(), nullptr);
    // Redo replays from texts[1] onward until it returns null.
    for (size_t step = 1; m_edit.Redo(); ++step) {
        ASSERT_EQ(Text(), texts[step]) << step;
        ASSERT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), Text().view())) << step;
    }
    EXPECT_EQ(Text(), texts.back());
}

TEST_F(EditModel, NulCharacterInsideTextSurvivesUndoAndRedo)
{
    // The explicit length keeps the NUL between "a" and "b" inside the string.
    const CString text(std::wstring_view(L"a\0b", 3));
    m_edit.InsertText(0, 0, text, text.GetLength());
    m_edit.DeleteText(0, 0, 0, 3);
    m_edit.Undo();
    EXPECT_EQ(Text(), text);
    m_edit.Undo();
    m_edit.Redo();
    EXPECT_EQ(Text(), text);
}

// An edit beside a CR LF, or between a lone CR and an LF, gives the text it asks for, with the
// lines of that text; its undo gives back the text before, its redo the text after, each with its
// lines; and the place the insertion reports lies on a line, never between a CR and its LF.
TEST_F(EditModel, EditsThatMakeOrPartACrLfKeepTheLinesThroughUndoAndRedo)
{
    struct Row {
        std::wstring text;
        std::function<bool(SECEdit&, SECEditLineColPair&)> edit;
        std::wstring after;
    };
    // InsertTextAt gets the place by reference, and the test then reads back the span the
    // insertion reports.
    const auto insert = [](int line, int column, std::wstring text) {
        return [=](SECEdit& edit, SECEditLineColPair& placed) {
            placed = SECEditLineColPair(line, column, 0, 0);
            return edit.InsertTextAt(placed, text.c_str(), static_cast<int>(text.size())) != FALSE;
        };
    };
    // Deletion and replacement leave the place at -1, so the check of the reported span is skipped
    // for them.
    const auto remove = [](int line, int column, int endLine, int endColumn) {
        return [=](SECEdit& edit, SECEditLineColPair&) { return edit.DeleteText(line, column, endLine, endColumn) != FALSE; };
    };
    const auto replace = [](int line, int column, int endLine, int endColumn, std::wstring text) {
        return [=](SECEdit& edit, SECEditLineColPair&) {
            return edit.ReplaceText(SECEditLineColPair(line, column, endLine, endColumn), text.c_str()) != FALSE;
        };
    };
    const Row rows[] = {
        { L"a\rb", insert(1, 0, L"\nx"), L"a\r\nxb" },
        { L"a\nb", insert(0, 1, L"x\r"), L"ax\r\nb" },
        { L"a\r", insert(1, 0, L"\n"), L"a\r\n" },
        { L"a\rb\nc", remove(1, 0, 1, 1), L"a\r\nc" },
        { L"\r\rb\n\n", remove(2, 0, 2, 1), L"\r\r\n\n" },
        { L"x\ry\rzz", remove(1, 1, 2, 2), L"x\ry" },
        { L"a\rb\nc", replace(1, 0, 1, 1, L"x"), L"a\rx\nc" },
        { L"a\rb\nc", replace(1, 0, 1, 1, L"\nx\r"), L"a\r\nx\r\nc" },
        { L"a\r\nb", replace(0, 1, 1, 0, L"\r"), L"a\rb" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << CString(row.after.c_str()).ToUtf8());
        m_edit.SetText(row.text.c_str());
        m_edit.ResetUndo();
        // -1 in every field marks a place that no edit set.
        SECEditLineColPair placed(-1, -1, -1, -1);
        ASSERT_TRUE(row.edit(m_edit, placed));
        EXPECT_EQ(Text(), row.after.c_str());
        EXPECT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), row.after));
        // Both ends of the reported span must lie within the line, not between a CR and its LF.
        if (placed.m_start.m_nLine >= 0) {
            for (const SECEditLineCol& end : { placed.m_start, placed.m_end })
                EXPECT_LE(end.m_nCol, m_edit.GetLineLength(end.m_nLine)) << "the insertion's place lies inside a line break";
        }
        ASSERT_NE(m_edit.Undo(), nullptr);
        EXPECT_EQ(Text(), row.text.c_str());
        EXPECT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), row.text));
        // Undo's second call returns null only if the edit, line breaks and all, made a single
        // step.
        EXPECT_EQ(m_edit.Undo(), nullptr) << "the edit was one step";
        ASSERT_NE(m_edit.Redo(), nullptr);
        EXPECT_EQ(Text(), row.after.c_str());
        EXPECT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), row.after));
    }
}

TEST_F(EditModel, HistoryKeeps256Steps)
{
    // Only the last 256 of the 300 insertions stay undoable, so 300 - 256 = 44 x's remain after
    // undoing all.
    for (int i = 0; i < 300; ++i)
        m_edit.InsertText(0, 0, L"x");
    int undone = 0;
    while (m_edit.Undo())
        ++undone;
    EXPECT_EQ(undone, 256);
    EXPECT_EQ(Text(), CString(L'x', 44));
    while (m_edit.Redo())
        ;
    EXPECT_EQ(Text(), CString(L'x', 300));
}

TEST_F(EditModel, GroupedEditsAreOneStep)
{
    m_edit.InsertText(0, 0, L"base");
    m_edit.GroupEdits(TRUE);
    m_edit.InsertText(0, 4, L" one");
    m_edit.InsertText(0, 0, L"two ");
    m_edit.DeleteText(0, 0, 0, 1);
    m_edit.GroupEdits(FALSE);
    // "base" becomes "base one", then "two base one", and deleting its first character gives "wo
    // base one".
    EXPECT_EQ(Text(), L"wo base one");
    ASSERT_NE(m_edit.Undo(), nullptr);
    EXPECT_EQ(Text(), L"base");

    const int before = m_edit.GetUndoCount();
    m_edit.GroupEdits(TRUE);
    m_edit.GroupEdits(FALSE);
    EXPECT_EQ(m_edit.GetUndoCount(), before) << "an empty group is not logged";

    m_edit.GroupEdits(TRUE);
    m_edit.InsertText(0, 0, L"a");
    m_edit.InsertText(0, 0, L"b");
    EXPECT_TRUE(m_edit.IsGroupOpen());
    // With the group still open, undo first closes it and then undoes "a" and "b" together as one
    // step.
    m_edit.Undo();
    EXPECT_FALSE(m_edit.IsGroupOpen()) << "undo closes the open group first";
    EXPECT_EQ(Text(), L"base");
}

TEST_F(EditModel, AppendToLastStepJoinsTwoSteps)
{
    m_edit.InsertText(0, 0, L"ab");
    // The insertion is executed by hand and then joined to the step that inserted "ab", so one
    // undo removes both.
    auto* command = new SECEditCommand(&m_edit, SECEditCommand::Insert);
    command->SetStart(0, 2);
    command->SetEnd(0, 2);
    command->SetText(L"cd");
    ASSERT_TRUE(command->Execute());
    m_edit.AppendToLastStep(command, FALSE);
    EXPECT_EQ(Text(), L"abcd");
    m_edit.Undo();
    EXPECT_EQ(Text(), L"");
}

TEST_F(EditModel, TypedCharactersMergedIntoOneStepAreUndoneTogether)
{
    // What the controller does while a word is typed: each character is executed as a new
    // insertion and, when it follows the previous one, merged into it.
    m_edit.InsertText(0, 0, L"Dim ");
    m_edit.InsertText(0, 4, L"a");
    auto* first = dynamic_cast<SECEditCommand*>(m_edit.PeekUndo());
    ASSERT_NE(first, nullptr);
    // Each character b to e is inserted at columns 5 to 8 right after the previous end and merged,
    // leaving the end at column 9.
    for (int i = 0; i < 4; ++i) {
        SECEditCommand next(&m_edit, SECEditCommand::Insert);
        next.SetStart(0, 5 + i);
        next.SetText(CString(static_cast<wchar_t>(L'b' + i)));
        ASSERT_TRUE(next.Execute());
        ASSERT_TRUE(first->MergeFollowingInsertion(next));
    }
    EXPECT_EQ(Text(), L"Dim abcde");
    EXPECT_EQ(first->m_end, SECEditLineCol(0, 9));
    m_edit.Undo();
    EXPECT_EQ(Text(), L"Dim ") << "the whole merged word goes";
    m_edit.Redo();
    EXPECT_EQ(Text(), L"Dim abcde");

    // An insertion at column 0 does not start at the merged insertion's end, so it is not merged.
    SECEditCommand elsewhere(&m_edit, SECEditCommand::Insert);
    elsewhere.SetStart(0, 0);
    EXPECT_FALSE(first->MergeFollowingInsertion(elsewhere));
}

TEST_F(EditModel, ModifiedFollowsTheSavePoint)
{
    TempDir dir;
    m_edit.InsertText(0, 0, L"saved");
    ASSERT_TRUE(m_edit.SaveFile(Wide(dir.File("a.vbs"))));
    EXPECT_FALSE(m_edit.IsModified());
    m_edit.InsertText(0, 5, L"!");
    EXPECT_TRUE(m_edit.IsModified());
    // Undoing back to the saved text clears the modified state, and stepping past it in either
    // direction sets it again.
    m_edit.Undo();
    EXPECT_FALSE(m_edit.IsModified());
    m_edit.Undo();
    EXPECT_TRUE(m_edit.IsModified());
    m_edit.Redo();
    EXPECT_FALSE(m_edit.IsModified());
}

TEST_F(EditModel, SavedTextWhoseStepsLeftTheHistoryIsNeverReachedAgain)
{
    TempDir dir;
    m_edit.SetText(L"base");
    ASSERT_TRUE(m_edit.SaveFile(Wide(dir.File("a.vbs"))));
    // 257 insertions push the first out of the history, so undoing all still leaves its "x", and
    // the saved "base" can no longer be reached.
    for (int i = 0; i < 257; ++i)
        m_edit.InsertText(0, 0, L"x");
    while (m_edit.Undo())
        ;
    EXPECT_EQ(Text(), L"xbase") << "the first step fell off the history";
    EXPECT_TRUE(m_edit.IsModified());

    // Saved on top of the oldest step: once that falls off, the empty history is the saved text.
    m_edit.InsertText(0, 0, L"y");
    ASSERT_TRUE(m_edit.SaveFile(Wide(dir.File("a.vbs"))));
    // 256 more insertions push out the step that made the saved text, so the history's empty start
    // is exactly the saved text.
    for (int i = 0; i < 256; ++i)
        m_edit.InsertText(0, 0, L"z");
    while (m_edit.Undo())
        ;
    EXPECT_EQ(Text(), L"yxbase");
    EXPECT_FALSE(m_edit.IsModified());
}

TEST_F(EditModel, ClearingTheHistoryOfAnUnmodifiedTextKeepsItUnmodified)
{
    TempDir dir;
    m_edit.InsertText(0, 0, L"saved");
    ASSERT_TRUE(m_edit.SaveFile(Wide(dir.File("a.vbs"))));
    m_edit.ResetUndo();
    m_edit.InsertText(0, 0, L"!");
    m_edit.Undo();
    EXPECT_FALSE(m_edit.IsModified());
}

// No edit breaks a line: an insertion, or a join of lines, that would leave one wider than the
// maximum (in display columns, tabs expanded) is refused with nothing changed and the maximum told,
// and the maximum stays.
TEST_F(EditModel, AnEditThatWouldLeaveALineTooWideIsRefused)
{
    const struct {
        const char* name;
        std::wstring text;
        std::function<BOOL()> edit;
    } rows[] = {
        { "3,000 characters", L"", [&] { return m_edit.InsertText(0, 0, CString(L'x', 3000)); } },
        { "600 tabs of 4 columns", L"", [&] { return m_edit.InsertText(0, 0, CString(L'\t', 600)); } },
        { "100 characters before 2,000", CString(L'z', 2000).GetString(), [&] { return m_edit.InsertText(0, 0, CString(L'a', 100)); } },
        { "a line of its own inside the text", L"ab", [&] { return m_edit.InsertText(0, 1, L"\r\n" + CString(L'm', 2049) + L"\r\n"); } },
        { "between a lone CR and an LF", L"x\ry\nz", [&] { return m_edit.InsertText(1, 1, CString(L'w', 3000)); } },
        { "two lines of 1,500 joined", std::wstring(1500, L'y') + L"\r\n" + std::wstring(1500, L'y'),
            [&] { return m_edit.DeleteText(0, 1500, 1, 0); } },
        { "three lines joined into one of 2,800", std::wstring(1500, L'y') + L"\r\n" + std::wstring(1500, L'y') + L"\r\n" + std::wstring(1500, L'y'),
            [&] { return m_edit.DeleteText(0, 1400, 2, 100); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_edit.SetText(row.text.c_str());
        m_edit.ResetUndo();
        EXPECT_FALSE(row.edit());
        EXPECT_EQ(Text(), row.text.c_str());
        EXPECT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), row.text));
        EXPECT_EQ(m_edit.GetUndoCount(), 0);
        EXPECT_EQ(m_edit.GetRefusedWidth(), SECEdit::DefaultMaxLineLength);
        EXPECT_EQ(m_edit.GetMaxLineLength(), SECEdit::DefaultMaxLineLength);
    }
    m_edit.SetText(L"");
    // 512 tabs of 4 columns make 2,048 columns and fit, while the 2,049-character line above is
    // refused.
    EXPECT_TRUE(m_edit.InsertText(0, 0, CString(L'\t', 512))) << "512 tabs of 4 columns fit";
    EXPECT_EQ(m_edit.GetRefusedWidth(), 0);
}

// The widest line of a loaded file (short, or of millions of characters) sets the maximum: typing
// into it is refused, a deletion from it is not, and then what it took fits again; a line break
// splits it where the user put it, and nowhere else.
TEST_F(EditModel, TheWidestLoadedLineMayNotGrowPastItsWidth)
{
    // One length past the default maximum and one over four million characters.
    for (const int length : { SECEdit::DefaultMaxLineLength + 1000, (1 << 22) + 1000 }) {
        SCOPED_TRACE(length);
        TempDir dir;
        {
            std::ofstream file(dir.File("long.txt"), std::ios::binary);
            file << std::string(length, 'a') << "\r\nnext\r\n";
        }
        ASSERT_TRUE(m_edit.LoadFile(Wide(dir.File("long.txt"))));
        ASSERT_EQ(m_edit.GetLineLength(0), length);
        // A loaded line wider than the default sets the maximum to its own width, so any insertion
        // into it is refused and reports that width.
        EXPECT_FALSE(m_edit.InsertText(0, 10, L"b"));
        EXPECT_EQ(m_edit.GetRefusedWidth(), length);
        // Taking three characters out leaves room for up to three more columns.
        ASSERT_TRUE(m_edit.DeleteText(0, 10, 0, 13));
        // The line grows by 2 characters to length - 1, and the tab at column 11 reaches the stop
        // at 12, adding one column.
        ASSERT_TRUE(m_edit.InsertText(0, 10, L"b\t")) << "a tab at column 11 takes one column";
        // The file's final CR LF leaves an empty third line.
        EXPECT_EQ(m_edit.GetLineCount(), 3);
        EXPECT_EQ(m_edit.GetLineLength(0), length - 1);
        // Splitting after column 5 leaves 5 characters, and the length - 1 - 5 = length - 6 after
        // them move to the next line.
        ASSERT_TRUE(m_edit.InsertText(0, 5, L"\r\n"));
        EXPECT_EQ(m_edit.GetLineCount(), 4);
        EXPECT_EQ(m_edit.GetLineLength(0), 5);
        EXPECT_EQ(m_edit.GetLineLength(1), length - 6);
    }
}

TEST_F(EditModel, RefusedEditsMakeNoCommand)
{
    m_edit.InsertText(0, 0, L"abc");
    const int steps = m_edit.GetUndoCount();
    EXPECT_FALSE(m_edit.InsertText(5, 0, L"x"));
    EXPECT_FALSE(m_edit.DeleteText(0, 0, 3, 0));
    EXPECT_EQ(m_edit.GetUndoCount(), steps);
    EXPECT_EQ(Text(), L"abc");
}

TEST_F(EditModel, PositionsOutsideTheTextChangeNothing)
{
    m_edit.SetText(L"ab\r\ncd");
    const int steps = m_edit.GetUndoCount();
    EXPECT_FALSE(m_edit.InsertText(-1, 0, L"x"));
    EXPECT_FALSE(m_edit.InsertText(0, -1, L"x"));
    EXPECT_FALSE(m_edit.InsertText(0, 0, nullptr, 3));
    EXPECT_FALSE(m_edit.DeleteText(-1, 0, 0, 1));
    EXPECT_FALSE(m_edit.DeleteText(0, 0, 9, 9));
    EXPECT_FALSE(m_edit.InsertTab(7, 0));
    CString text;
    EXPECT_FALSE(m_edit.GetText(text, 5, 0, 6, 0));
    const wchar_t* chars = nullptr;
    EXPECT_EQ(m_edit.GetLineText(-3, text, chars), -1);
    EXPECT_EQ(m_edit.GetLineLength(9), -1);
    EXPECT_EQ(m_edit.ValidateColumn(0, 3, FALSE), -1);
    EXPECT_EQ(m_edit.ConvertLineColumn(50, 1, 99, nullptr), 2) << "a line past the last is read as the last";
    EXPECT_EQ(m_edit.GetIndentText(-3, { 0, 0 }, FALSE), L"");
    EXPECT_EQ(m_edit.GetLineColor(-1), nullptr);
    EXPECT_EQ(m_edit.SetLineData(-1, 5), 0u);
    m_edit.SetLineFlag(9, 2, TRUE);
    EXPECT_EQ(m_edit.CountLinesWithFlag(2), 0);
    EXPECT_FALSE(m_edit.BreakLongLines(TRUE, 50, 10));
    EditFindRequest request;
    request.pattern = L"c";
    int line = 0, column = 0;
    EXPECT_EQ(m_edit.Find(9, 0, line, column, request), 0);
    EXPECT_EQ(m_edit.GetUndoCount(), steps);
    EXPECT_EQ(Text(), L"ab\r\ncd");

    // A model never reset holds no lines at all, and each call below handles that without failing.
    SECEdit empty;
    EXPECT_EQ(empty.GetLineCount(), 0);
    EXPECT_FALSE(empty.DeleteText(0, 0, 0, 0));
    EXPECT_EQ(empty.GetLineColor(0), nullptr);
    empty.GetAllText(text);
    EXPECT_EQ(text, L"");
}

TEST_F(EditModel, CommandWhoseTextVanishedIsPassedOverByUndo)
{
    m_edit.InsertText(0, 0, L"keep");
    m_edit.InsertText(0, 4, L"\r\nfragile");
    // Take the text away behind the history's back, as a failing buffer would.
    m_edit.GetBuffer()->DeleteText(SECEditLineColPair(0, 4, 1, 7));
    m_edit.GetBuffer()->DeleteText(SECEditLineColPair(0, 0, 0, 4));
    CMvcCommand* undone = m_edit.Undo();
    EXPECT_EQ(undone, nullptr) << "both commands failed and became not undoable";
    EXPECT_EQ(m_edit.GetUndoCount(), 0);
}

TEST_F(EditModel, UndoBringsBackTextOfAnyCharacters)
{
    // Undo keeps Latin-1 text a byte a character and anything wider as it is.
    for (const wchar_t* text : { L"plain", L"caf\u00E9\r\n\u00FF", L"\u03A9 caf\u00E9 \U0001F600" }) {
        SCOPED_TRACE(CString(text).ToUtf8());
        m_edit.InsertText(0, 0, text);
        ASSERT_EQ(Text(), text);
        const int last = m_edit.GetLineCount() - 1;
        // Deletes from the start to the end of the last line, removing the whole text.
        ASSERT_TRUE(m_edit.DeleteText(0, 0, last, m_edit.GetLineLength(last)));
        EXPECT_EQ(Text(), L"");
        m_edit.Undo();
        EXPECT_EQ(Text(), text);
        m_edit.Redo();
        EXPECT_EQ(Text(), L"");
    }

    // Commands built and executed directly; the second starts at column 4, right after "café", so
    // it can be merged.
    SECEditCommand first(&m_edit, SECEditCommand::Insert);
    first.SetText(L"caf\u00E9");
    ASSERT_TRUE(first.Execute());
    SECEditCommand next(&m_edit, SECEditCommand::Insert);
    next.SetStart(0, 4);
    next.SetText(L"\u03A9");
    ASSERT_TRUE(next.Execute());
    ASSERT_TRUE(first.MergeFollowingInsertion(next));
    EXPECT_EQ(first.GetText(), L"caf\u00E9\u03A9") << "a wide character joins narrow text";
}

TEST_F(EditModel, CommandsDescribeThemselves)
{
    SECEditCommand insert(&m_edit, SECEditCommand::Insert);
    insert.SetStart(2, 4);
    insert.SetText(L"abc");
    CString text;
    insert.GetDescription(text);
    EXPECT_EQ(text, L"Insert text having length 3 at line 2, column 4");
    SECEditCommand remove(&m_edit, SECEditCommand::Delete);
    remove.SetStart(1, 2);
    remove.SetEnd(3, 4);
    remove.GetDescription(text);
    EXPECT_EQ(text, L"Delete text from line 1, column 2 to line 3, column 4");
}

TEST_F(EditModel, ObserversHearEveryChange)
{
    // The recorder lives on the stack, so reference counting is fixed at 1 and no interface is
    // handed out.
    struct Recorder : IObserver {
        bool QueryGuid(GUID_REF, void** object) override { *object = nullptr; return false; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        // Logs each message's type, and for command and paint messages also whether the text is
        // present or which lines were painted.
        void OnUpdate(ISubject*, IMessage* message) override
        {
            if (!message)
                return;
            codes.push_back(message->GetTypeID());
            if (auto* command = dynamic_cast<SECEditCommand*>(message))
                present.push_back(command->IsTextPresent());
            if (auto* paint = dynamic_cast<SECEditPaintMsg*>(message))
                painted.emplace_back(paint->m_nFirstLine, paint->m_nLastLine);
        }
        std::vector<UINT> codes;
        std::vector<BOOL> present;
        std::vector<std::pair<int, int>> painted;
    } recorder;
    m_edit.AddObserver(&recorder);

    m_edit.InsertText(0, 0, L"{ a\r\nb }\r\nc");
    EXPECT_EQ(recorder.codes, std::vector<UINT> { SECEDIT_COMMAND });
    m_edit.GetLineColor(2);
    EXPECT_EQ(recorder.painted, (std::vector<std::pair<int, int>> { { 0, 1 } })) << "the comment's lines";

    recorder.codes.clear();
    // An insertion inside that span drops it, so invalidated lines are announced before the
    // command.
    m_edit.InsertText(1, 0, L"x");
    EXPECT_EQ(recorder.codes, (std::vector<UINT> { SECEDIT_INVALIDATE_LINES, SECEDIT_COMMAND })) << "the comment span is dropped";

    recorder.codes.clear();
    recorder.present.clear();
    m_edit.GroupEdits(TRUE);
    m_edit.InsertText(2, 0, L"1");
    m_edit.DeleteText(2, 0, 2, 1);
    m_edit.GroupEdits(FALSE);
    m_edit.Undo();
    // The four entries are the insertion and deletion as they were done, then undo's replay of the
    // deletion and the insertion, in that reverse order.
    EXPECT_EQ(recorder.present, (std::vector<BOOL> { TRUE, FALSE, TRUE, FALSE })) << "undo replays the members in reverse";

    recorder.codes.clear();
    m_edit.SetLineFlag(0, 5, TRUE);
    m_edit.SetLanguage(L"Default");
    m_edit.ResetContent();
    // One notice for each of the three calls, in call order.
    EXPECT_EQ(recorder.codes, (std::vector<UINT> { SECEDIT_INVALIDATE_GUTTER, SECEDIT_INVALIDATE_COLORING, SECEDIT_INIT_CONTROLLER }));
    m_edit.RemoveObserver(&recorder);
}

TEST(EditCompositeCommand, RefusesCommandsItAlreadyHolds)
{
    auto* inner = new SECEditCompositeCommand;
    auto* member = new SECEditCompositeCommand;
    // member is held inside inner, so outer sees it through inner and refuses it too.
    inner->Add(member);
    SECEditCompositeCommand outer;
    EXPECT_TRUE(outer.Add(inner));
    EXPECT_FALSE(outer.Add(inner));
    EXPECT_FALSE(outer.Add(member)) << "held by a nested group";
    EXPECT_EQ(outer.GetCount(), 1);
    EXPECT_TRUE(outer.AreAllUndoable());
}

TEST_F(EditModel, LineFlagsMoveWithTheText)
{
    m_edit.InsertText(0, 0, L"a\r\nb\r\nc\r\nd");
    m_edit.ClearLineFlagAll(SECEDIT_FLAG_CHANGED);
    m_edit.SetLineFlag(2, 3, TRUE);
    EXPECT_EQ(m_edit.FindLineWithFlag(3, 3, TRUE), 2) << "wraps from the last line";
    EXPECT_EQ(m_edit.FindLineWithFlag(2, 3, TRUE), 2) << "a full cycle comes back";
    EXPECT_EQ(m_edit.FindLineWithFlag(0, 4, TRUE), -1);

    EXPECT_EQ(m_edit.CountLinesWithFlag(SECEDIT_FLAG_CHANGED), 0) << "the model marks no insertion by itself";
    m_edit.SetMarkChangedLines(TRUE);
    m_edit.InsertText(0, 0, L"new\r\n");
    EXPECT_TRUE(m_edit.GetLineFlag(3, 3)) << "the flagged line moved down";
    EXPECT_TRUE(m_edit.GetLineFlag(0, SECEDIT_FLAG_CHANGED));
    m_edit.DeleteText(0, 0, 2, 0);
    EXPECT_TRUE(m_edit.GetLineFlag(1, 3));
    EXPECT_EQ(m_edit.CountLinesWithFlag(3), 1);

    EXPECT_EQ(m_edit.SetLineData(1, 7), 0u);
    EXPECT_EQ(m_edit.GetLineData(1), 7u);
    EXPECT_EQ(m_edit.SetLineData(99, 1), 0u);
    m_edit.ToggleLineFlag(1, 3);
    EXPECT_FALSE(m_edit.GetLineFlag(1, 3));
    EXPECT_FALSE(m_edit.GetLineFlag(1, 40));

    // The counts follow every change of the flags after they were asked.
    EXPECT_EQ(m_edit.CountLinesWithFlag(3), 0);
    m_edit.SetLineFlagOn({ 0, 1, 2 }, 3);
    EXPECT_EQ(m_edit.CountLinesWithFlag(3), 3);
    m_edit.InsertText(1, 0, L"typed");
    EXPECT_EQ(m_edit.CountLinesWithFlag(3), 3) << "typing in a line keeps its flags";
    m_edit.DeleteText(0, 0, 2, 0);
    EXPECT_EQ(m_edit.CountLinesWithFlag(3), 1) << "the flags of the lines deleted go with them";
    m_edit.ClearLineFlagAll(3);
    EXPECT_EQ(m_edit.CountLinesWithFlag(3), 0);
}

TEST_F(EditModel, ColumnsConvertThroughTabs)
{
    // With tab stops every 4 columns, a sits at column 0, b at 4, c at 5, d at 8, and the line
    // ends at 9.
    m_edit.InsertText(0, 0, L"a\tbc\td");
    struct Case {
        int column, mode, result, display;
    };
    const Case cases[] = {
        { 0, 0, 0, -1 }, { 1, 0, 1, -1 }, { 2, 0, 4, -1 }, { 5, 0, 8, -1 }, { 99, 0, 9, -1 },
        { 4, 1, 2, -1 }, { 2, 1, 1, 1 }, { 8, 1, 5, -1 }, { 7, 1, 4, 6 }, { 20, 1, 6, 9 },
    };
    for (const Case& c : cases) {
        int display = -1;
        EXPECT_EQ(m_edit.ConvertLineColumn(c.column, c.mode, 0, &display), c.result) << c.column << " mode " << c.mode;
        EXPECT_EQ(display, c.display) << c.column << " mode " << c.mode;
    }
    // From display column 1, 6 columns end at 7: a tab to 4 and then three blanks; 2 columns end
    // at 3 and need two blanks.
    EXPECT_EQ(m_edit.GetIndentText(6, { 0, 1 }, FALSE), L"\t   ");
    EXPECT_EQ(m_edit.GetIndentText(2, { 0, 1 }, FALSE), L"  ");
    // Character 3 is at display column 5, three blanks short of the stop at 8.
    EXPECT_EQ(m_edit.GetBlanksToNextTab({ 0, 3 }), 3);

    SECEditFontInfo font;
    font.m_nBlankWidth = 8;
    font.m_nTabMarkerWidth = 5;
    // Four blanks of width 8 make 32; with whitespace shown, three blanks plus the marker of width
    // 5 make 29.
    EXPECT_EQ(m_edit.GetTabStopWidth(font), 32);
    m_language->SetShowWhitespace(TRUE);
    EXPECT_EQ(m_edit.GetTabStopWidth(font), 29) << "three blanks and the marker";
}

} // namespace
