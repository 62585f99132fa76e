// The Find and Replace dialogs: opened from the keys, driven from the keyboard, their option
// rules, histories and buttons, modal and modeless, and their pictures.

#include "EditViewFixture.h"

#include "editor/EditResource.h"

using namespace edittest;

namespace {

class EditFindDialog : public EditViewTest {
protected:
    void SetUp() override
    {
        EditViewTest::SetUp();
        GetFindState() = {};
        C().m_bModalFindDialog = FALSE;
        m_preTranslate = true;
    }
    void TearDown() override
    {
        // A dialog still open here, for example after an ASSERT stopped the test early, is
        // destroyed before the state is cleared, so its window does not outlive the state that
        // points at it.
        if (SECEditFindReplaceDlg* dialog = GetFindState().pDialog; dialog && ::IsWindow(dialog->m_hWnd))
            dialog->DestroyWindow();
        GetFindState() = {};
        EditViewTest::TearDown();
    }
    HWND Dialog() { return GetFindState().pDialog ? GetFindState().pDialog->m_hWnd : nullptr; }
    HWND Item(int id) { return ::GetDlgItem(Dialog(), id); }
    std::wstring ItemText(int id)
    {
        // GetWindowTextW writes at most 255 characters and a terminator into this buffer, so a
        // longer text comes back cut short.
        wchar_t text[256] {};
        ::GetWindowTextW(Item(id), text, 256);
        return text;
    }
    // Only BST_CHECKED counts, so an indeterminate button reads as unchecked.
    bool Checked(int id) { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    // Replaces the text of the focused field as a user does: select all, then type.
    void TypeOver(const std::wstring& text)
    {
        // Ctrl+A then Delete empties the field even when it is already empty, so TypeOver with an
        // empty string leaves the field blank.
        Press('A', Ctrl);
        Press(VK_DELETE);
        Type(text);
    }
};

// The search text a dialog opens with is the caret's word or the selection on one line only when
// it is no longer than the limit; a longer one is not read whole, and the newest history entry
// stands in.
TEST_F(EditFindDialog, TheSuggestedSearchTextIsBounded)
{
    const int limit = SECEditController::SuggestedFindTextLimit;
    struct Case {
        int wordLength;
        bool select;
        UINT key;
        int suggested;
    };
    // The word starts at column 4, after "x = ". The caret goes to its middle: a 6-letter word
    // puts it at column 7. A selection runs from column 4 to 4 plus the word's length, which
    // covers exactly the word. A case past the limit expects the history entry "older" instead.
    const Case cases[] = {
        { limit, false, 'H', limit },
        { limit + 1, false, 'H', 0 },
        { 4 * limit, false, 'F', 0 },
        { limit, true, 'F', limit },
        { limit + 1, true, 'H', 0 },
    };
    for (const Case& c : cases) {
        SetText((L"x = " + std::wstring(c.wordLength, L'a') + L" + y").c_str());
        if (c.select)
            C().SetSelection(0, 4, 0, 4 + c.wordLength);
        else
            C().SetCaretPosition(0, 4 + c.wordLength / 2, FALSE);
        GetFindState().findHistory = { L"older" };
        Press(c.key, Ctrl);
        ASSERT_NE(Dialog(), nullptr);
        const std::wstring expected = c.suggested ? std::wstring(c.suggested, L'a') : L"older";
        // Lengths are compared through GetWindowTextLengthW, so the check does not depend on
        // ItemText's 256-wide buffer.
        EXPECT_EQ(::GetWindowTextLengthW(Item(IDC_EDIT_FIND_TEXT)), static_cast<int>(expected.size()))
            << c.wordLength << (c.select ? " selected" : " at the caret");
        // Esc must close the dialog and clear pDialog, or the next case would reuse this dialog
        // instead of opening a fresh one.
        Press(VK_ESCAPE);
        EXPECT_EQ(Dialog(), nullptr);
    }
}

TEST_F(EditFindDialog, CtrlFOpensTheFindDialogThatEnterSearchesAndEscCloses)
{
    SetText(L"alpha beta\r\nbeta gamma");
    C().SetCaretPosition(0, 2, FALSE);
    Press('F', Ctrl);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(Dialog()));
    EXPECT_EQ(ItemText(IDC_EDIT_FIND_TEXT), L"alpha") << "the word at the caret";
    // Focus may rest on the edit inside the combo box, which is a child of IDC_EDIT_FIND_TEXT. The
    // combo box is confirmed by CB_GETCOUNT further down.
    EXPECT_TRUE(::IsChild(Item(IDC_EDIT_FIND_TEXT), ::GetFocus()) || ::GetFocus() == Item(IDC_EDIT_FIND_TEXT));
    EXPECT_TRUE(Checked(IDC_EDIT_DIRECTION_SECOND)) << "down";

    Type(L"beta"); // over the selected word
    Press(VK_RETURN);
    // "alpha " is 6 characters, so the first "beta" starts at (0, 6). The next Enter finds the one
    // at (1, 0).
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(0, 6));
    EXPECT_EQ(Selected(), L"beta");
    Press(VK_RETURN);
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(1, 0)) << "the dialog stays for the next one";
    EXPECT_EQ(GetFindState().findHistory.front(), CString(L"beta"));

    Press(VK_ESCAPE);
    EXPECT_EQ(GetFindState().pDialog, nullptr);
    EXPECT_EQ(::GetFocus(), m_view->m_hWnd) << "back in the text";

    // F3 searches on with the dialog closed.
    Press(VK_F3);
    // No "beta" follows (1, 0), so F3 wraps round to the one at (0, 6).
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(0, 6));
}

TEST_F(EditFindDialog, ReplaceDialogReplacesFromTheKeyboard)
{
    SetText(L"a cat and a cat\r\ncat");
    C().SetCaretPosition(0, 0, FALSE);
    Press('H', Ctrl);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_FALSE(Enabled(IDC_EDIT_DIRECTION_FIRST)) << "no selection: Selection is off";
    EXPECT_TRUE(Checked(IDC_EDIT_DIRECTION_SECOND));
    TypeOver(L"cat");
    Press(VK_TAB);
    Type(L"dog");
    Press('R', Alt);
    // On its first press, Replace only selects the match. The second press writes "dog" over it.
    EXPECT_EQ(Text(), L"a cat and a cat\r\ncat") << "the first press selects the match";
    EXPECT_EQ(Selected(), L"cat");
    Press('R', Alt);
    EXPECT_EQ(Text(), L"a dog and a cat\r\ncat");
    Press('A', Alt);
    // After one replacement, two "cat"s remain, one on each line, which gives the "2 replacements"
    // in the message.
    EXPECT_EQ(Text(), L"a dog and a dog\r\ndog");
    EXPECT_EQ(m_messages.texts.back(), L"The document has been searched and 2 replacements were made.");
    EXPECT_EQ(GetFindState().replaceHistory.front(), CString(L"dog"));
}

TEST_F(EditFindDialog, ReplaceInTheSelectionWhenOpenedOverOne)
{
    SetText(L"x x\r\nx x\r\nx x");
    // The selection covers the first two lines whole, so Replace All leaves the third line's "x x"
    // as it was.
    C().SetSelection(0, 0, 1, 3);
    GetFindState().bSelectionOnly = TRUE;
    Press('H', Ctrl);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Enabled(IDC_EDIT_DIRECTION_FIRST));
    EXPECT_TRUE(Checked(IDC_EDIT_DIRECTION_FIRST));
    EXPECT_FALSE(Enabled(IDOK)) << "Find Next and Replace work on the whole file only";
    EXPECT_FALSE(Enabled(IDC_EDIT_REPLACE));
    TypeOver(L"x");
    Press(VK_TAB);
    Type(L"y");
    Press('A', Alt);
    EXPECT_EQ(Text(), L"y y\r\ny y\r\nx x");
}

TEST_F(EditFindDialog, RegularExpressionsForceDownAndClearWholeWord)
{
    SetText(L"abc");
    // Options set in the shared state before opening show up in the dialog's controls.
    GetFindState().bSearchDown = FALSE;
    GetFindState().bWholeWord = TRUE;
    Press('F', Ctrl);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Checked(IDC_EDIT_DIRECTION_FIRST)) << "up";
    EXPECT_TRUE(Checked(IDC_EDIT_WHOLE_WORD));
    Press('E', Alt); // Regular expression
    EXPECT_TRUE(Checked(IDC_EDIT_REGEXP));
    EXPECT_TRUE(Checked(IDC_EDIT_DIRECTION_SECOND));
    EXPECT_FALSE(Enabled(IDC_EDIT_DIRECTION_FIRST));
    EXPECT_FALSE(Checked(IDC_EDIT_WHOLE_WORD));
    EXPECT_FALSE(Enabled(IDC_EDIT_WHOLE_WORD));
    // Turning regular expressions off enables the controls again but does not restore Whole word's
    // check, so only Enabled is checked here.
    Press('E', Alt);
    EXPECT_TRUE(Enabled(IDC_EDIT_DIRECTION_FIRST));
    EXPECT_TRUE(Enabled(IDC_EDIT_WHOLE_WORD));

    // An empty text disables every action.
    ::SetFocus(Item(IDC_EDIT_FIND_TEXT));
    TypeOver(L"");
    // Pump lets the field's change notification update the buttons before they are checked.
    Pump();
    EXPECT_FALSE(Enabled(IDOK));
    EXPECT_FALSE(Enabled(IDC_EDIT_MARK_ALL));
    Type(L"b+");
    EXPECT_TRUE(Enabled(IDOK));
    EXPECT_TRUE(Enabled(IDC_EDIT_MARK_ALL));
}

TEST_F(EditFindDialog, TheHistoryKeepsSixteenDistinctTextsNewestFirst)
{
    SetText(L"text");
    Press('F', Ctrl);
    ASSERT_NE(Dialog(), nullptr);
    // Seventeen texts, word0 to word16, are each committed through IDOK. The cap of 16 drops
    // word0, so the oldest left is word1.
    for (int i = 0; i < 17; ++i) {
        ::SetWindowTextW(Item(IDC_EDIT_FIND_TEXT), (L"word" + std::to_wstring(i)).c_str());
        ::SendMessageW(Dialog(), WM_COMMAND, IDOK, 0);
    }
    auto& history = GetFindState().findHistory;
    ASSERT_EQ(history.size(), 16u);
    EXPECT_EQ(history.front(), CString(L"word16"));
    EXPECT_EQ(history.back(), CString(L"word1")) << "the oldest fell out";
    ::SetWindowTextW(Item(IDC_EDIT_FIND_TEXT), L"word5");
    ::SendMessageW(Dialog(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(history.size(), 16u) << "no duplicate";
    EXPECT_EQ(history.front(), CString(L"word5"));
    EXPECT_EQ(::SendMessageW(Item(IDC_EDIT_FIND_TEXT), CB_GETCOUNT, 0, 0), 16) << "the list shows the history";
}

TEST_F(EditFindDialog, AModalFindDialogClosesOnAFoundMatch)
{
    SetText(L"one two three");
    // With a modal dialog, Command does not return until the dialog's own message loop ends. The
    // hook runs inside that loop, and typed makes it act only once: it sets the text and injects
    // Enter, and the match found closes the dialog.
    C().m_bModalFindDialog = TRUE;
    bool typed = false;
    SetModalLoopHook([&](HWND) {
        if (typed || !Dialog())
            return;
        typed = true;
        ::SetWindowTextW(Item(IDC_EDIT_FIND_TEXT), L"three");
        headless->InjectKey(VK_RETURN, true);
        headless->InjectKey(VK_RETURN, false);
    });
    Command(ID_EDIT_FIND);
    EXPECT_TRUE(typed);
    EXPECT_EQ(GetFindState().pDialog, nullptr) << "closed and deleted";
    EXPECT_EQ(Selected(), L"three");
}

TEST_F(EditFindDialog, AnOpenDialogGoesWithItsOwnerWindow)
{
    SetText(L"text");
    Press('F', Ctrl);
    ASSERT_NE(Dialog(), nullptr);
    // Destroying the frame takes the dialog it owns with it, and the shared state must drop both
    // the dialog and the last view.
    m_frame.DestroyWindow();
    EXPECT_EQ(GetFindState().pDialog, nullptr);
    EXPECT_EQ(GetFindState().pLastView, nullptr);
}

TEST_F(EditFindDialog, TheDialogsLookAsDrawn)
{
    SetText(L"value");
    Press('F', Ctrl);
    ASSERT_NE(Dialog(), nullptr);
    // Pump lets the dialog paint before its pixels are read. The area is measured from the
    // window's own origin, sized from GetWindowRect.
    Pump();
    RECT window;
    ::GetWindowRect(Dialog(), &window);
    EXPECT_TRUE(pixel_checks::WindowAreaMatchesExpectedImage(Dialog(), CRect(0, 0, window.right - window.left, window.bottom - window.top), "editor_find_dialog.png"));
    Press(VK_ESCAPE);
    Pump();
    ::SetFocus(m_view->m_hWnd);
    Press('H', Ctrl);
    ASSERT_NE(Dialog(), nullptr);
    Pump();
    ::GetWindowRect(Dialog(), &window);
    EXPECT_TRUE(pixel_checks::WindowAreaMatchesExpectedImage(Dialog(), CRect(0, 0, window.right - window.left, window.bottom - window.top), "editor_replace_dialog.png"));
}

} // namespace
