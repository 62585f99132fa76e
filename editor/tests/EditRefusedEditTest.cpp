// An edit the model refuses part of the way (a line that would grow too wide, a write refused,
// memory that runs out, a step of undo or redo that fails) changes nothing and says so; and the caret after an undo or
// redo of a replace-all stands where it does after those of one replacement.

#include "EditViewFixture.h"

#include <cstdlib>
#include <functional>

using namespace edittest;

namespace {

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

struct RefusedEdit {
    const char* name;
    std::wstring text;
    std::function<void()> before; // after the text is set, before the state is noted
    std::function<void()> edit;
    std::wstring message;
};

TEST_F(SmallBlocks, AnEditRefusedPartOfTheWayChangesNothingAndSaysSo)
{
    const std::wstring editFailed = L"Cannot change the text. The editor refused the edit, so the text has been left as it was.";
    const TempDir folder;
    const std::string tempPath = folder.File("script.vbs");
    const RefusedEdit cases[] = {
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
    m_language->SetAutoIndent(TRUE);
    for (const RefusedEdit& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        if (c.before)
            c.before();
        m_messages.texts.clear();
        const std::wstring text = Text();
        const int undo = m_edit.GetUndoCount(), redo = m_edit.GetRedoCount();
        const bool modified = m_edit.IsModified();
        c.edit();
        EXPECT_TRUE(SameText(Text(), text));
        EXPECT_EQ(m_edit.GetUndoCount(), undo);
        EXPECT_EQ(m_edit.GetRedoCount(), redo);
        EXPECT_EQ(m_edit.IsModified(), modified);
        EXPECT_EQ(m_messages.texts.size(), 1u);
        if (!c.message.empty() && !m_messages.texts.empty()) {
            EXPECT_EQ(m_messages.texts[0], c.message);
        }
        m_edit.refuseNextInsert = false;
        m_edit.insertsBeforeRefusal = -1;
        m_edit.readsBeforeNoMemory = -1;
    }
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
