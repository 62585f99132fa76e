// An edit the model refuses part of the way (a line that would grow too wide, a write refused,
// memory that runs out, a step of undo or redo that fails) changes nothing and says so; and the caret after an undo or
// redo of a replace-all stands where it does after those of one replacement.

#include "EditViewFixture.h"

#include <cstdlib>
#include <functional>
#include <vector>

using namespace edittest;

namespace {

struct RefusedEdit {
    const char* name;
    std::wstring text;
    std::function<void()> before; // after the text is set, before the state is noted
    std::function<void()> edit;
    std::wstring message;
};

// Replace-all blocks and a search's windows of 64 characters: a small text makes several.
class SmallBlocks : public EditViewTest {
protected:
    SmallBlocks() { ::setenv("FORMULON_REPLACE_ALL_BLOCK", "64", 1); }
    ~SmallBlocks() override { ::unsetenv("FORMULON_REPLACE_ALL_BLOCK"); }

    // The text, its lines kept whole as a loaded file's are: the longest sets the widest a line may grow.
    void Load(const std::wstring& text)
    {
        {
            SECEdit::InsertionKeptWhole asLoaded(m_edit);
            m_edit.SetText(text.c_str());
        }
        m_edit.ResetUndo();
        Pump();
    }
    _SEC_FIND_REPLACE_STATE& Replacing(const wchar_t* find, const wchar_t* replacement)
    {
        _SEC_FIND_REPLACE_STATE& state = GetFindState();
        state = {};
        state.strFind = find;
        state.strReplace = replacement;
        return state;
    }
    // Each edit, on its text, changes nothing (the text, the undo and redo steps, the modified
    // mark, the widest a line may grow) and is told once, with its message where it names one.
    void ExpectEachRefusedWhole(const std::vector<RefusedEdit>& cases)
    {
        m_language->SetAutoIndent(TRUE);
        for (const RefusedEdit& c : cases) {
            SCOPED_TRACE(c.name);
            Load(c.text);
            if (c.before)
                c.before();
            m_messages.texts.clear();
            const std::wstring text = Text();
            const int undo = m_edit.GetUndoCount(), redo = m_edit.GetRedoCount(), maximum = m_edit.GetMaxLineLength();
            const bool modified = m_edit.IsModified();
            c.edit();
            EXPECT_TRUE(SameText(Text(), text));
            EXPECT_EQ(m_edit.GetUndoCount(), undo);
            EXPECT_EQ(m_edit.GetRedoCount(), redo);
            EXPECT_EQ(m_edit.IsModified(), modified);
            EXPECT_EQ(m_edit.GetMaxLineLength(), maximum);
            EXPECT_EQ(m_messages.texts.size(), 1u);
            if (!c.message.empty() && !m_messages.texts.empty()) {
                EXPECT_EQ(m_messages.texts[0], c.message);
            }
            m_edit.refuseNextInsert = false;
            m_edit.insertsBeforeRefusal = -1;
            m_edit.readsBeforeNoMemory = -1;
        }
    }
    void Select(int line, int from, int to)
    {
        C().SetSelection(SECEditLineColPair(line, from, line, to), SECEditController::SelectStream);
        C().SetCaretPosition(line, to, FALSE);
    }
};

std::wstring Repeated(const std::wstring& piece, int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

const std::wstring ShortLines = Repeated(L"ab\r\n", 40);

TEST_F(SmallBlocks, AnEditRefusedPartOfTheWayChangesNothingAndSaysSo)
{
    const std::wstring editFailed = L"Cannot change the text. The editor refused the edit, so the text has been left as it was.";
    const TempDir folder;
    const std::string tempPath = folder.File("script.vbs");
    const std::vector<RefusedEdit> cases = {
        // A line of 10,000 characters sets the widest; 3,000 matches each lengthen the other by one,
        // and the 1,001st would pass it, after many parts of the line were written.
        { "replace all: one long line would grow too wide part of the way",
            Repeated(L"x", 10000) + L"\r\n" + Repeated(L" ab", 3000), {},
            [&] { C().ReplaceAll(Replacing(L"ab", L"xyz")); }, L"Cannot replace text. Line would exceed 10000 characters." },
        { "replace all: a later block's line would grow too wide",
            ShortLines + Repeated(L"x", 3000) + L"\r\nab" + Repeated(L"y", 2998), {},
            [&] { C().ReplaceAll(Replacing(L"ab", L"xyz")); }, L"Cannot replace text. Line would exceed 3000 characters." },
        { "replace all: a later block's write refused", ShortLines, [&] { m_edit.insertsBeforeRefusal = 1; },
            [&] { C().ReplaceAll(Replacing(L"ab", L"xyz")); },
            L"Cannot replace text. The editor refused to write a replacement, so the text has been left as it was." },
        { "replace all: no memory for reading a later block", ShortLines, {},
            [&] {
                m_edit.readsBeforeNoMemory = 1;
                C().ReplaceAll(Replacing(L"ab", L"xyz"));
            },
            L"Cannot replace text. The editor refused to write a replacement, so the text has been left as it was." },
        { "replace: the replacement refused after the match was deleted", L"one ab two", [&] { Select(0, 4, 6); },
            [&] {
                m_edit.refuseNextInsert = true;
                C().Replace(Replacing(L"ab", L"xyz"));
            },
            editFailed },
        { "paste over a selection", L"one ab two", [&] { Select(0, 0, 3); Press('C', Ctrl); Select(0, 4, 6); },
            [&] {
                m_edit.refuseNextInsert = true;
                Press('V', Ctrl);
            },
            editFailed },
        { "typing a character", L"one ab two", [&] { Place(0, 4); },
            [&] {
                m_edit.refuseNextInsert = true;
                Type(L"q");
            },
            editFailed },
        { "typing over a selection", L"one ab two", [&] { Select(0, 4, 6); },
            [&] {
                m_edit.refuseNextInsert = true;
                Type(L"q");
            },
            editFailed },
        { "typing in overwrite mode", L"one ab two", [&] { Place(0, 4); Press(VK_INSERT); },
            [&] {
                m_edit.refuseNextInsert = true;
                Type(L"q");
                Press(VK_INSERT);
            },
            editFailed },
        { "enter: the indentation after the line break refused", L"    indented", [&] { Place(0, 6); },
            [&] {
                m_edit.insertsBeforeRefusal = 1;
                Press(VK_RETURN);
            },
            editFailed },
        { "indenting lines", L"one\r\ntwo\r\nthree", [&] { C().SetSelection(SECEditLineColPair(0, 0, 2, 5), SECEditController::SelectStream); },
            [&] {
                m_edit.refuseNextInsert = true;
                Press(VK_TAB);
            },
            editFailed },
        { "outdenting lines", L"    one\r\n    two", [&] { C().SetSelection(SECEditLineColPair(0, 0, 1, 7), SECEditController::SelectStream); },
            [&] {
                m_edit.refuseNextInsert = true;
                Press(VK_TAB, Shift);
            },
            editFailed },
        { "a tab into a column block: its second line refused", L"abc\r\nabc\r\nabc",
            [&] { C().SetSelection(SECEditLineColPair(0, 1, 2, 2), SECEditController::SelectColumn); },
            [&] {
                m_edit.insertsBeforeRefusal = 1;
                Press(VK_TAB);
            },
            editFailed },
        { "a drop that moves text within the view", L"one two\r\nthree", [&] { Select(0, 0, 4); },
            [&] {
                m_edit.refuseNextInsert = true;
                headless->Advance(2000);
                headless->InjectMouseMove(At(0, 2));
                headless->InjectButton(1, true, At(0, 2));
                headless->InjectMouseMove(At(1, 5));
                headless->InjectButton(1, false, At(1, 5));
                Pump();
            },
            editFailed },
        // Undone and redone a member at a time, the replace-all's step fails at its second member.
        { "undo of a replace-all", ShortLines, [&] { C().ReplaceAll(Replacing(L"ab", L"xyz")); },
            [&] {
                m_edit.insertsBeforeRefusal = 1;
                Press('Z', Ctrl);
            },
            L"Cannot undo. The editor refused to take the change back, so the text has been left as it was." },
        { "redo of a replace-all", ShortLines, [&] { C().ReplaceAll(Replacing(L"ab", L"xyz")); Press('Z', Ctrl); },
            [&] {
                m_edit.insertsBeforeRefusal = 1;
                Press('Y', Ctrl);
            },
            L"Cannot redo. The editor refused to make the change again, so the text has been left as it was." },
        { "loading a file", L"kept", [&] { WriteBytes(tempPath, "loaded\r\ntext"); },
            [&] {
                m_edit.refuseNextInsert = true;
                EXPECT_FALSE(m_edit.LoadFile(Wide(tempPath)));
            },
            {} },
    };
    ExpectEachRefusedWhole(cases);
}

// An edit that would leave a line wider than the widest a line may be (the default, or the widest
// line of the loaded text) is refused and told with that width, as a replacement is: no edit breaks
// a line the user did not break, and none widens the maximum.
TEST_F(SmallBlocks, AnEditThatWouldPassTheLineLimitIsRefusedAndTold)
{
    const auto tooWide = [](int width) { return L"Cannot change the text. Line would exceed " + std::to_wstring(width) + L" characters."; };
    const std::wstring script = L"x = \"" + Repeated(L"q", 2040) + L"\"\r\nMsgBox x\r\n";
    const std::wstring widest = Repeated(Repeated(L"a", 2999) + L"\r\n", 3);
    const std::wstring atLimit = Repeated(L"a", 2048) + L"\r\nb";
    const std::wstring halves = Repeated(L"h", 1500) + L"\r\n" + Repeated(L"h", 1500);
    const auto selectLines = [&](int first, int last) {
        C().SetSelection(SECEditLineColPair(first, 0, last, 0), SECEditController::SelectStream);
        C().SetCaretPosition(last, 0, FALSE);
    };
    const std::vector<RefusedEdit> cases = {
        { "Tab over two lines, the first of 2,046 characters", script, [&] { selectLines(0, 2); }, [&] { Press(VK_TAB); }, tooWide(2048) },
        { "Tab over lines of 2,999 characters, the widest of the text", widest, [&] { selectLines(0, 3); }, [&] { Press(VK_TAB); },
            tooWide(2999) },
        { "one Tab at the start of the widest line", widest, [&] { Place(0, 0); }, [&] { Press(VK_TAB); }, tooWide(2999) },
        { "typing at the start of the widest line", widest, [&] { Place(0, 0); }, [&] { Type(L"q"); }, tooWide(2999) },
        { "typing on a line of the default maximum", atLimit, [&] { Place(0, 7); }, [&] { Type(L"q"); }, tooWide(2048) },
        { "typing in overwrite mode at the end of a line at the limit", atLimit, [&] { Place(0, 2048); },
            [&] {
                Press(VK_INSERT);
                Type(L"q");
                Press(VK_INSERT);
            },
            tooWide(2048) },
        { "a Tab into a column block", script + script,
            [&] { C().SetSelection(SECEditLineColPair(0, 1, 2, 2), SECEditController::SelectColumn); }, [&] { Press(VK_TAB); },
            tooWide(2048) },
        { "paste into a line at the limit", atLimit, [&] { Select(1, 0, 1); Press('C', Ctrl); Place(0, 5); }, [&] { Press('V', Ctrl); },
            tooWide(2048) },
        { "paste of lines whose last joins the end of a line at the limit", L"xy\r\nzzzzzz\r\n" + atLimit,
            [&] { C().SetSelection(SECEditLineColPair(0, 0, 1, 6), SECEditController::SelectStream); Press('C', Ctrl); Place(2, 5); },
            [&] { Press('V', Ctrl); }, tooWide(2048) },
        { "a drop that moves text into a line at the limit", Repeated(L"a", 2046) + L"\r\nxyz", [&] { Select(1, 0, 3); },
            [&] {
                headless->Advance(2000);
                headless->InjectMouseMove(At(1, 1));
                headless->InjectButton(1, true, At(1, 1));
                headless->InjectMouseMove(At(0, 5));
                headless->InjectButton(1, false, At(0, 5));
                Pump();
            },
            tooWide(2048) },
        { "Delete joining two lines too wide together", halves, [&] { Place(0, 1500); }, [&] { Press(VK_DELETE); }, tooWide(2048) },
        { "Backspace joining two lines too wide together", halves, [&] { Place(1, 0); }, [&] { Press(VK_BACK); }, tooWide(2048) },
    };
    ExpectEachRefusedWhole(cases);

    // Lines wider than the maximum since their tabs grew may be outdented, narrower, and stay whole.
    const std::wstring tabbed = L"\t\t\t" + Repeated(L"t", 2036); // 2,048 columns at tabs of 4
    Load(tabbed + L"\r\n" + tabbed + L"\r\n");
    m_language->SetTabSize(8);
    selectLines(0, 2);
    m_messages.texts.clear();
    Press(VK_TAB, Shift);
    m_language->SetTabSize(4);
    const std::wstring outdented = L"\t\t" + Repeated(L"t", 2036);
    EXPECT_TRUE(SameText(Text(), outdented + L"\r\n" + outdented + L"\r\n"));
    EXPECT_TRUE(m_messages.texts.empty());
}

// A replacement whose insertion is refused keeps no part of itself: the deletion is taken back, by
// the replacement's own attempt, with no outer one.
TEST_F(SmallBlocks, AReplacementWhoseInsertionIsRefusedLeavesTheTextAsItWas)
{
    for (const bool byTheBuffer : { true, false }) {
        SCOPED_TRACE(byTheBuffer);
        Load(L"one ab " + Repeated(L"c", 2040));
        const std::wstring text = Text();
        const int undo = m_edit.GetUndoCount();
        m_edit.refuseNextInsert = byTheBuffer;
        const std::wstring replacement = byTheBuffer ? L"xyz" : L"xyzw"; // 2,049 columns
        EXPECT_FALSE(m_edit.ReplaceText(SECEditLineColPair(0, 4, 0, 6), replacement.c_str()));
        EXPECT_TRUE(SameText(Text(), text));
        EXPECT_EQ(m_edit.GetUndoCount(), undo);
        EXPECT_EQ(m_edit.GetRefusedWidth(), byTheBuffer ? 0 : 2048);
        m_edit.refuseNextInsert = false;
    }
}

// An undo or redo refused waits where it was, the text as it was: the next press takes the same
// step, never the one behind it.
TEST_F(SmallBlocks, ARefusedUndoOrRedoWaitsWhereItWas)
{
    Load(L"abc");
    ASSERT_TRUE(m_edit.InsertText(0, 3, L"d"));
    ASSERT_TRUE(m_edit.DeleteText(0, 0, 0, 1));
    ASSERT_EQ(Text(), L"bcd");
    m_edit.refuseNextInsert = true; // the undo of the deletion puts "a" back
    Press('Z', Ctrl);
    EXPECT_EQ(Text(), L"bcd");
    EXPECT_EQ(m_edit.GetUndoCount(), 2);
    EXPECT_EQ(m_edit.GetRedoCount(), 0);
    EXPECT_EQ(m_messages.texts.size(), 1u);
    Press('Z', Ctrl);
    EXPECT_EQ(Text(), L"abcd");
    Press('Z', Ctrl);
    EXPECT_EQ(Text(), L"abc");

    m_messages.texts.clear();
    m_edit.refuseNextInsert = true; // the redo of the insertion of "d"
    Press('Y', Ctrl);
    EXPECT_EQ(Text(), L"abc");
    EXPECT_EQ(m_edit.GetUndoCount(), 0);
    EXPECT_EQ(m_edit.GetRedoCount(), 2);
    EXPECT_EQ(m_messages.texts.size(), 1u);
    Press('Y', Ctrl);
    EXPECT_EQ(Text(), L"abcd");
    Press('Y', Ctrl);
    EXPECT_EQ(Text(), L"bcd");
}

// After an undo of a replace-all of several blocks the caret stands where it does after an undo of
// its first replacement alone: after the text restored, at the top of the text; after a redo,
// after the last replacement, where the replace-all left it.
TEST_F(SmallBlocks, TheCaretAfterUndoAndRedoOfAReplaceAllIsWhereOneReplacementsLeavesIt)
{
    const std::wstring text = Repeated(L"    x = value + 1\r\n", 300);
    Load(text);
    Select(0, 8, 13);
    C().Replace(Replacing(L"value", L"total"));
    Press('Z', Ctrl);
    const SECEditLineCol afterOneUndone = Caret();
    ASSERT_EQ(afterOneUndone, SECEditLineCol(0, 13));

    Load(text);
    Place(150, 0);
    ASSERT_EQ(C().ReplaceAll(Replacing(L"value", L"total")), 300);
    const SECEditLineCol afterAll = Caret();
    EXPECT_EQ(afterAll, SECEditLineCol(299, 13));
    Press('Z', Ctrl);
    ASSERT_TRUE(SameText(Text(), text));
    EXPECT_EQ(Caret(), afterOneUndone);
    EXPECT_EQ(m_view->GetViewport().GetTopLine(), 0);
    Press('Y', Ctrl);
    EXPECT_EQ(Caret(), afterAll);
}

} // namespace
