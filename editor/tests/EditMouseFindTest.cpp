// The editor's mouse (clicks, drags with auto-scroll, double and triple clicks, the gutter, the
// wheel, the X selection) and its search (find, replace, mark all, the F3 keys, bookmarks).

#include "EditViewFixture.h"

#include "editor/EditReplaceAll.h"

#include <cstdlib>
#include <functional>
#include <utility>

using namespace edittest;

namespace {

using EditMouse = EditViewTest;
using EditFind = EditViewTest;

// Calls onWrite at each change of the text, for as long as it is attached to the model.
struct OnEachWrite : IObserver {
    explicit OnEachWrite(std::function<void()> onWrite) : onWrite(std::move(onWrite)) {}
    bool QueryGuid(GUID_REF, void** object) override { *object = nullptr; return false; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void OnUpdate(ISubject*, IMessage* message) override
    {
        if (message && message->GetTypeID() == SECEDIT_COMMAND)
            onWrite();
    }
    std::function<void()> onWrite;
};

TEST_F(EditMouse, ClickPlacesTheCaretAndDragSelects)
{
    SetText(L"hello world\r\nsecond line");
    headless->Advance(2000);
    Click(At(0, 3));
    EXPECT_EQ(Caret(), SECEditLineCol(0, 3));
    headless->Advance(2000);
    const POINT from = At(0, 6), to = At(1, 6);
    headless->InjectMouseMove(from);
    headless->InjectButton(1, true, from);
    headless->InjectMouseMove(to);
    headless->InjectMouseMove(to);
    headless->InjectButton(1, false, to);
    Pump();
    EXPECT_EQ(Selected(), L"world\r\nsecond");
    EXPECT_EQ(::GetPrimarySelectionText(), L"world\r\nsecond") << "the selection is offered as PRIMARY";
}

TEST_F(EditMouse, AnAltDragSelectsAColumnBlock)
{
    SetText(L"abcdef\r\ngh\r\nmnopqr");
    headless->Advance(2000);
    const POINT from = At(0, 1), to = At(2, 4);
    headless->InjectKey(VK_MENU, true);
    headless->InjectMouseMove(from);
    headless->InjectButton(1, true, from);
    headless->InjectMouseMove(to);
    headless->InjectMouseMove(to);
    headless->InjectButton(1, false, to);
    headless->InjectKey(VK_MENU, false);
    Pump();
    EXPECT_TRUE(C().IsColumnSelection());
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(0, 1));
    EXPECT_EQ(C().GetSelectionObject().GetLast(), SECEditLineCol(2, 4));
    EXPECT_EQ(::GetFocus(), m_view->m_hWnd) << "releasing Alt after the drag opens no menu";
    Press('C', Ctrl);
    EXPECT_EQ(ClipboardText(), L"bcd\r\nh\r\nnop\r\n") << "a short line gives what it has";
}

TEST_F(EditMouse, GutterClickSelectsTheLineWithItsBreak)
{
    SetText(L"one\r\ntwo\r\nthree");
    headless->Advance(2000);
    Click(ScreenPoint(m_view->m_hWnd, 5, m_view->GetLineHeight() + 2));
    EXPECT_EQ(Selected(), L"two\r\n");
    headless->Advance(2000);
    Click(ScreenPoint(m_view->m_hWnd, 5, 2 * m_view->GetLineHeight() + 2));
    EXPECT_EQ(Selected(), L"three") << "the last line to its end";
}

TEST_F(EditMouse, DoubleClickSelectsAWordAndATripleClickTheLine)
{
    SetText(L"alpha beta gamma\r\nnext");
    headless->Advance(2000);
    const POINT word = At(0, 7);
    Click(word);
    Click(word);
    EXPECT_EQ(Selected(), L"beta");
    Click(word);
    EXPECT_EQ(Selected(), L"alpha beta gamma\r\n");
}

// The third click is timed by when the clicks were made, not by when they are handled: a program
// that fell behind handles a double click and a click long after it together (the clock standing
// still between them), or a triple click made quickly long after it was made.
TEST_F(EditMouse, AThirdClickIsTimedByWhenTheClicksWereMade)
{
    SetText(L"alpha beta gamma\r\nnext");
    const POINT word = At(0, 7);
    const std::uint32_t late = GetDoubleClickTime() + 300;
    struct Case {
        std::uint32_t apart, handledAfter;
        const wchar_t* selected;
    } cases[] = {
        { late, 0, L"" },
        { 100, 0, L"alpha beta gamma\r\n" },
        { 100, late, L"alpha beta gamma\r\n" },
    };
    for (const Case& c : cases) {
        headless->Advance(2000);
        for (int click = 0; click < 3; ++click) {
            if (click == 2)
                headless->Advance(c.apart);
            headless->InjectMouseMove(word);
            headless->InjectButton(1, true, word);
            headless->InjectButton(1, false, word);
        }
        headless->Advance(c.handledAfter);
        Pump();
        EXPECT_EQ(Selected(), c.selected) << c.apart << " ms apart, handled " << c.handledAfter << " ms later";
    }
}

// A click soon after a double click, where it was on the screen, is no third click once a press on
// the editor's own scroll bar came between: not when the thumb dragged the text away (the press,
// move and release arriving at once, as from a program that fell behind), nor when the press
// moved nothing. The click places the caret at the line under it.
TEST_F(EditMouse, APressOnTheScrollBarEndsTheClicksOfATripleClick)
{
    SetText(Lines(2000).c_str());
    Press(VK_HOME, Ctrl);
    RECT client;
    m_view->GetClientRect(&client);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL), barX = client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    const POINT thumb = ScreenPoint(m_view->m_hWnd, barX, arrow + 2);
    struct Case {
        const char* name;
        POINT letGo;
        int topLine;
    } cases[] = {
        { "the thumb dragged three quarters down", ScreenPoint(m_view->m_hWnd, barX, arrow + 2 + (client.bottom - 2 * arrow) * 3 / 4), 1000 },
        { "the thumb pressed and let go", thumb, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(VK_HOME, Ctrl);
        headless->Advance(2000);
        const POINT word = At(0, 1);
        Click(word);
        Click(word);
        ASSERT_EQ(Selected(), L"line");
        headless->InjectMouseMove(thumb);
        headless->InjectButton(1, true, thumb);
        headless->InjectMouseMove(c.letGo);
        headless->InjectButton(1, false, c.letGo);
        Pump();
        const int top = m_view->GetViewport().GetTopLine();
        EXPECT_GE(top, c.topLine);
        Click(word);
        EXPECT_EQ(Selected(), L"");
        EXPECT_EQ(Caret(), SECEditLineCol(top, 1));
    }
}

TEST_F(EditMouse, HoldingThePointerBelowTheTextScrollsOnTheClock)
{
    SetText(Lines(200).c_str());
    Press(VK_HOME, Ctrl);
    headless->Advance(2000);
    const POINT start = At(0, 2);
    headless->InjectMouseMove(start);
    headless->InjectButton(1, true, start);
    const POINT below = ScreenPoint(m_view->m_hWnd, 60, m_height + 20);
    headless->InjectMouseMove(below);
    headless->InjectMouseMove(below);
    Pump();
    const int top = m_view->GetViewport().GetTopLine();
    for (int tick = 0; tick < 5; ++tick) {
        headless->Advance(100);
        Pump();
    }
    EXPECT_GT(m_view->GetViewport().GetTopLine(), top);
    headless->InjectButton(1, false, below);
    Pump();
    EXPECT_GT(Caret().m_nLine, m_view->GetViewport().GetVisibleLineCount());
    EXPECT_TRUE(C().HasSelection());
}

TEST_F(EditMouse, WheelScrollsThreeLinesANotchButNotPastTheEnd)
{
    SetText(Lines(40).c_str());
    Press(VK_HOME, Ctrl);
    const POINT inside = At(0, 1);
    headless->InjectWheel(-120, inside);
    Pump();
    EXPECT_EQ(m_view->GetViewport().GetTopLine(), 3);
    const int page = m_view->GetViewport().GetVisibleLineCount();
    // Leave one line below the visible ones: one notch scrolls by that one line.
    const int last = 41 - page - 1;
    m_view->OnVScroll(SB_THUMBPOSITION, last, nullptr);
    headless->InjectWheel(-120, inside);
    Pump();
    EXPECT_EQ(m_view->GetViewport().GetTopLine(), last + 1);
    headless->InjectWheel(-120, inside);
    Pump();
    EXPECT_EQ(m_view->GetViewport().GetTopLine(), last + 1);
    headless->InjectWheel(120, inside);
    Pump();
    EXPECT_EQ(m_view->GetViewport().GetTopLine(), last - 2);
}

TEST_F(EditMouse, MiddleClickPastesThePrimarySelection)
{
    SetText(L"ab cd");
    ::SetPrimarySelectionText(L"XY");
    headless->Advance(2000);
    Click(At(0, 2), 2);
    EXPECT_EQ(Text(), L"abXY cd");
}

TEST_F(EditMouse, DraggingTheSelectionMovesTheText)
{
    SetText(L"move this here");
    C().SetSelection(0, 0, 0, 5);
    headless->Advance(2000);
    const POINT from = At(0, 2), to = At(0, 14);
    headless->InjectMouseMove(from);
    headless->InjectButton(1, true, from);
    headless->InjectMouseMove(to);
    headless->InjectButton(1, false, to);
    Pump();
    EXPECT_EQ(Text(), L"this heremove ");
    Press('Z', Ctrl);
    EXPECT_EQ(Text(), L"move this here") << "one undo step";
}

TEST_F(EditMouse, ContextMenuOffersTheEditCommands)
{
    SetText(L"some text");
    C().SetSelection(0, 0, 0, 4);
    bool chosen = false;
    SetModalLoopHook([&](HWND) {
        if (std::exchange(chosen, true)) {
            ::EndMenu();
            return;
        }
        // Undo, Redo, Cut, Copy: the separator is skipped.
        for (unsigned key : { VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN }) {
            headless->InjectKey(key, true);
            headless->InjectKey(key, false);
        }
    });
    POINT screen = At(0, 1);
    m_view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_view->m_hWnd), MAKELPARAM(screen.x, screen.y));
    Pump();
    SetModalLoopHook({});
    EXPECT_EQ(ClipboardText(), L"some");
}

TEST_F(EditFind, F3FindsTheWordAtTheCaretAndWrapsWithAMessage)
{
    SetText(L"foo bar\r\nbar foo\r\nbaz");
    GetFindState() = {};
    C().SetCaretPosition(0, 1, FALSE);
    Press(VK_F3, Ctrl);
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(1, 4));
    Press(VK_F3);
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(0, 0));
    Press(VK_F3);
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(1, 4));
    Press(VK_F3, Shift);
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(0, 0));
    EXPECT_TRUE(m_messages.texts.empty());

    GetFindState().strFind = L"nothing";
    Press(VK_F3);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], L"Cannot find the string 'nothing'.");
}

TEST_F(EditFind, ASearchThatComesRoundToItsMatchSaysItIsFinished)
{
    SetText(L"one target here");
    auto& state = GetFindState();
    state = {};
    state.strFind = L"target";
    EXPECT_TRUE(C().FindNext(state));
    EXPECT_FALSE(C().FindNext(state));
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], L"Finished searching for 'target'.");
}

TEST_F(EditFind, WholeWordAndCaseRestrictMatches)
{
    SetText(L"Cat category cat");
    auto& state = GetFindState();
    state = {};
    state.strFind = L"cat";
    state.bWholeWord = TRUE;
    state.bMatchCase = TRUE;
    C().SetCaretPosition(0, 0, FALSE);
    EXPECT_TRUE(C().FindNext(state));
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(0, 13));
}

TEST_F(EditFind, ReplaceSelectsFirstThenReplaces)
{
    SetText(L"a cat and a cat");
    auto& state = GetFindState();
    state = {};
    state.strFind = L"cat";
    state.strReplace = L"dog";
    C().Replace(state);
    EXPECT_EQ(Text(), L"a cat and a cat") << "the first press selects the match";
    EXPECT_EQ(Selected(), L"cat");
    C().Replace(state);
    EXPECT_EQ(Text(), L"a dog and a cat");
    EXPECT_EQ(C().GetSelectionObject().GetFirst(), SECEditLineCol(0, 12));
}

TEST_F(EditFind, ReplaceAllCountsAndIsOneUndoStep)
{
    SetText(L"x = 1\r\nx = x + 1\r\ny = x");
    auto& state = GetFindState();
    state = {};
    state.strFind = L"x";
    state.strReplace = L"value";
    C().SetCaretPosition(1, 2, FALSE);
    EXPECT_EQ(C().ReplaceAll(state), 4);
    EXPECT_EQ(Text(), L"value = 1\r\nvalue = value + 1\r\ny = value");
    ASSERT_FALSE(m_messages.texts.empty());
    EXPECT_EQ(m_messages.texts.back(), L"The document has been searched and 4 replacements were made.");
    Press('Z', Ctrl);
    EXPECT_EQ(Text(), L"x = 1\r\nx = x + 1\r\ny = x");

    state.strFind = L"missing";
    EXPECT_EQ(C().ReplaceAll(state), 0);
    EXPECT_EQ(m_messages.texts.back(), L"Finished searching for 'missing'.");
}

TEST_F(EditFind, ReplaceAllInASelectionStopsAtAMatchRunningPastIt)
{
    SetText(L"ab ab ab");
    auto& state = GetFindState();
    state = {};
    state.strFind = L"ab";
    state.strReplace = L"X";
    state.bSelectionOnly = TRUE;
    C().SetSelection(0, 0, 0, 7);
    EXPECT_EQ(C().ReplaceAll(state), 2);
    EXPECT_EQ(Text(), L"X X ab");
    EXPECT_EQ(m_messages.texts.back(), L"The selection has been searched and 2 replacements were made.");
}

TEST_F(EditFind, ReplaceAllKeepsBookmarksThroughUndoAndRedoAndReplacesAMatchAroundTheCaret)
{
    SetText(L"let x = 1\r\nx = x + 1\r\nkeep\r\ny = x");
    m_edit.SetLineFlag(1, SECEditController::BookmarkFlag, TRUE);
    m_edit.SetLineFlag(2, SECEditController::RoundMarkerFlag, TRUE);
    auto& state = GetFindState();
    state = {};
    state.strFind = L"x = ";
    state.strReplace = L"total = ";
    C().SetCaretPosition(1, 1, FALSE); // inside the match "x = " of line 1
    EXPECT_EQ(C().ReplaceAll(state), 2);
    EXPECT_EQ(Text(), L"let total = 1\r\ntotal = x + 1\r\nkeep\r\ny = x");
    auto flagsKept = [&] {
        return m_edit.GetLineFlag(1, SECEditController::BookmarkFlag) && m_edit.GetLineFlag(2, SECEditController::RoundMarkerFlag) &&
               !m_edit.GetLineFlag(0, SECEditController::BookmarkFlag);
    };
    EXPECT_TRUE(flagsKept());
    Press('Z', Ctrl);
    EXPECT_EQ(Text(), L"let x = 1\r\nx = x + 1\r\nkeep\r\ny = x") << "one undo step";
    EXPECT_TRUE(flagsKept());
    Press('Y', Ctrl);
    EXPECT_EQ(Text(), L"let total = 1\r\ntotal = x + 1\r\nkeep\r\ny = x");
    EXPECT_TRUE(flagsKept());
}

TEST_F(EditFind, ReplaceAllThatWouldGrowALineTooLongReplacesNothing)
{
    const std::wstring longLine = L"ab" + std::wstring(SECEdit::DefaultMaxLineLength - 4, L'.');
    const std::wstring text = L"ab\r\n" + longLine + L"\r\nab";
    SetText(text.c_str());
    auto& state = GetFindState();
    state = {};
    state.strFind = L"ab";
    state.strReplace = L"abcdef";
    EXPECT_EQ(C().ReplaceAll(state), 0);
    EXPECT_EQ(Text(), text) << "the replacement before the long line stayed";
    EXPECT_EQ(m_edit.GetUndoCount(), 0);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], L"Cannot replace text. Line would exceed 2048 characters.");
}

TEST_F(EditFind, ReplaceAllOfABigTextGoesInBlocksAsOneUndoStep)
{
    // Enough text for several blocks; every replacement adds a line, so each block starts
    // further down than it did before the blocks ahead of it were replaced.
    std::wstring text, expected;
    for (int i = 0; i < 60000; ++i) {
        text += L"x = x + " + std::to_wstring(i) + L"\r\n";
        expected += L"x =\r\nx + " + std::to_wstring(i) + L"\r\n";
    }
    SetText(text.c_str());
    auto& state = GetFindState();
    state = {};
    state.strFind = L"= x";
    state.strReplace = L"=\r\nx";
    EXPECT_EQ(C().ReplaceAll(state), 60000);
    ASSERT_TRUE(edittest::SameText(Text(), expected));
    EXPECT_EQ(C().GetCaretPos(), SECEditLineCol(119999, 1)) << "after the last replacement";
    Press('Z', Ctrl);
    ASSERT_TRUE(edittest::SameText(Text(), text)) << "one undo step";
    Press('Y', Ctrl);
    EXPECT_TRUE(edittest::SameText(Text(), expected));
}

// Esc pressed while a replace-all of a big text runs ends it between two pieces of its work: the
// text stays whole and nothing is said; a close asked meanwhile ends it too and is handled after.
TEST_F(EditFind, ReplaceAllOfABigTextEndsAtEscOrAClose)
{
    std::wstring text;
    for (int i = 0; i < 60000; ++i)
        text += L"x = x + " + std::to_wstring(i) + L"\r\n";
    for (const bool escape : { true, false }) {
        SetText(text.c_str());
        auto& state = GetFindState();
        state = {};
        state.strFind = L"= x";
        state.strReplace = L"= y";
        const size_t said = m_messages.texts.size();
        if (escape) {
            headless->InjectKey(VK_ESCAPE, true);
            headless->InjectKey(VK_ESCAPE, false);
        } else {
            ::PostMessageW(m_frame.m_hWnd, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(C().ReplaceAll(state), 0) << escape;
        EXPECT_TRUE(edittest::SameText(Text(), text)) << "the first piece was still being built";
        EXPECT_EQ(m_messages.texts.size(), said);
        MSG later {};
        EXPECT_EQ(::PeekMessageW(&later, m_frame.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE, !escape) << "the close waits for the run's end";
    }
}

// Esc pressed while a replace-all writes its text, the last piece or one before it, still ends
// it with the text as it was, nothing said and nothing left to undo.
TEST_F(EditFind, ReplaceAllEndsAtAnEscPressedWhileItWrites)
{
    // One piece of work, several, and one line written in parts.
    for (const int lines : { 10000, 30000, 0 }) {
        std::wstring text;
        for (int i = 0; i < lines; ++i)
            text += L"total = total + 1\r\n";
        for (int i = 0; lines == 0 && i < 20000; ++i)
            text += L"total = total + Len(\"text\") : ";
        SECEdit::InsertionKeptWhole asLoaded(m_edit);
        SetText(text.c_str());
        const int undoSteps = m_edit.GetUndoCount();
        auto& state = GetFindState();
        state = {};
        state.strFind = L"total";
        state.strReplace = L"sum";
        const size_t said = m_messages.texts.size();
        // Esc pressed when the text first changes.
        bool pressed = false;
        OnEachWrite esc([&] {
            if (!std::exchange(pressed, true)) {
                headless->InjectKey(VK_ESCAPE, true);
                headless->InjectKey(VK_ESCAPE, false);
            }
        });
        m_edit.AddObserver(&esc);
        EXPECT_EQ(C().ReplaceAll(state), 0) << lines;
        m_edit.RemoveObserver(&esc);
        EXPECT_TRUE(pressed) << lines;
        EXPECT_TRUE(Text() == text) << lines << " lines: the text is not as it was";
        EXPECT_EQ(m_messages.texts.size(), said) << lines;
        EXPECT_EQ(m_edit.GetUndoCount(), undoSteps) << lines;
    }
}

// A line longer than a piece of work is written in parts, the windows painted between them; the
// text and the caret come out as one edit would give them, in one undo step, whether the
// replacements shorten the line or break it into lines, and with lines around it. The pieces of
// work are chosen small (4 K characters, a line's parts 8 K), so that a line of 60 K is written in
// as many parts as one of megabytes is at the program's own sizes.
TEST_F(EditFind, ReplaceAllWritesALongLineInPartsWithPaintsBetween)
{
    struct SmallPieces {
        SmallPieces() { ::setenv("FORMULON_REPLACE_ALL_BLOCK", "4096", 1); }
        ~SmallPieces() { ::unsetenv("FORMULON_REPLACE_ALL_BLOCK"); }
    } smallPieces;
    std::wstring line;
    for (int i = 0; i < 2000; ++i)
        line += L"total = total + Len(\"text\") : ";
    struct Case {
        std::wstring text;
        const wchar_t* find;
        const wchar_t* replacement;
    };
    const Case cases[] = {
        { line, L"total", L"sum" },
        { line, L" : ", L"\r\n" },
        { L"x = \"text\"\r\n" + line + L"\r\n\"text\"", L"\"text\"", L"\"t\"" },
    };
    for (const Case& c : cases) {
        {
            SECEdit::InsertionKeptWhole asLoaded(m_edit);
            SetText(c.text.c_str());
        }
        std::wstring expected = c.text;
        const std::wstring find = c.find, replacement = c.replacement;
        size_t endOfLast = 0;
        int count = 0;
        for (size_t at = 0; (at = expected.find(find, at)) != std::wstring::npos; at += replacement.size(), ++count) {
            expected.replace(at, find.size(), replacement);
            endOfLast = at + replacement.size();
        }
        const auto lineStart = expected.rfind(L'\n', endOfLast - 1);
        const SECEditLineCol caret(static_cast<int>(std::count(expected.begin(), expected.begin() + endOfLast, L'\n')),
            static_cast<int>(lineStart == std::wstring::npos ? endOfLast : endOfLast - lineStart - 1));
        auto& state = GetFindState();
        state = {};
        state.strFind = c.find;
        state.strReplace = c.replacement;
        // How many paints the display had shown at each change of the text, each asking for one.
        std::vector<int> presents;
        OnEachWrite paints([&] {
            presents.push_back(headless->PresentCount());
            ::InvalidateRect(m_frame.m_hWnd, nullptr, FALSE);
        });
        m_edit.AddObserver(&paints);
        EXPECT_EQ(C().ReplaceAll(state), count) << c.find;
        m_edit.RemoveObserver(&paints);
        EXPECT_TRUE(Text() == expected) << c.find << ": the text is not as one edit gives it";
        ASSERT_FALSE(presents.empty()) << c.find;
        EXPECT_GT(presents.back(), presents.front()) << c.find << ": nothing was painted between the parts";
        EXPECT_EQ(C().GetCaretPos(), caret) << c.find << ": after the last replacement";
        Press('Z', Ctrl);
        EXPECT_TRUE(Text() == c.text) << c.find << ": not one undo step";
        Press('Y', Ctrl);
        EXPECT_TRUE(Text() == expected) << c.find;
    }
}

// The width of the line each replacement makes, tabs expanded, decides where a replace-all stops,
// however far into the line the tabs lie.
TEST(EditReplaceAll, StopsWhereALineWithTabsWouldGrowTooWide)
{
    struct Case {
        const wchar_t* piece;
        const wchar_t* replacement;
        long long maximum;
        int replaced;
    };
    const Case cases[] = {
        { L"ab ab ab", L"abc", 10, 2 },          // 9, 10, then 11 columns
        { L"ab\tab\tx", L"abcd", 13, 1 },        // the tab after the first match takes it to 13
        { L"ab\tab\tx", L"abcd", 12, 0 },
        { L"a\tab\tab", L"abcde", 14, 1 },       // a, tab to 4, abcde to 9, tab to 12, abcde: 17
        { L"ab\r\nab\tx", L"abcd", 8, 1 },       // a line of its own for the second
        { L"ab\r\nab\tx", L"abcd", 9, 2 },
        { L"ab", L"abcdefghijk\r\nx", 9, 0 },   // a line the replacement ends is measured too
    };
    for (const Case& c : cases) {
        const std::wstring piece = c.piece;
        std::vector<EditMatch> matches;
        for (size_t at = piece.find(L"ab"); at != std::wstring::npos; at = piece.find(L"ab", at + 2))
            matches.push_back({ static_cast<int>(at), 2 });
        const EditReplaceAllText result = BuildReplaceAllText(piece, 0, matches, [&](std::wstring_view, size_t) { return CString(c.replacement); }, { 4, c.maximum });
        EXPECT_EQ(result.replaced, c.replaced) << CString(c.piece).ToUtf8() << " up to " << c.maximum;
        EXPECT_EQ(result.lineTooLong, c.replaced < static_cast<int>(matches.size())) << CString(c.piece).ToUtf8();
    }
}

TEST(EditReplaceAll, BlocksHoldWholeLinesAndEveryMatchOfALine)
{
    SECEditBlockBuffer buffer;
    SECEditLineColPair range;
    ASSERT_TRUE(buffer.InsertText(range, L"ab ab\nab\nxx\nab ab ab\n", -1));
    EditFindRequest request;
    request.pattern = L"ab";
    const std::vector<EditMatch> matches = buffer.FindAll(0, buffer.GetTextLength(), request);
    ASSERT_EQ(matches.size(), 6u);
    auto blocks = [&](int blockChars) {
        std::vector<std::vector<int>> fields;
        for (const EditReplaceAllBlock& b : SplitReplaceAllBlocks(buffer, matches, blockChars))
            fields.push_back({ static_cast<int>(b.first), static_cast<int>(b.last), b.firstLine, b.lastLine, b.start });
        return fields;
    };
    EXPECT_EQ(blocks(4), (std::vector<std::vector<int>>{ { 0, 2, 0, 0, 0 }, { 2, 3, 1, 1, 6 }, { 3, 6, 3, 3, 12 } }))
        << "a line's matches stay together however long the line";
    EXPECT_EQ(blocks(8), (std::vector<std::vector<int>>{ { 0, 3, 0, 1, 0 }, { 3, 6, 3, 3, 12 } }));
    EXPECT_EQ(blocks(100), (std::vector<std::vector<int>>{ { 0, 6, 0, 3, 0 } }));
}

TEST_F(EditFind, RegularExpressionsFindAndReplace)
{
    SECEditRegExp regExp;
    ASSERT_TRUE(regExp.Initialize());
    regExp.SetPattern(L"b+");
    int position = -1, length = -1;
    CString match;
    ASSERT_TRUE(regExp.Find(L"abbbc", position, length, match));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::wstring(match.GetString()), L"bbb");
    regExp.SetPattern(L"b");
    CString text = L"abb";
    EXPECT_TRUE(regExp.Replace(text, L"x", FALSE));
    EXPECT_EQ(std::wstring(text.GetString()), L"axb");
    text = L"abb";
    EXPECT_TRUE(regExp.Replace(text, L"x", TRUE));
    EXPECT_EQ(std::wstring(text.GetString()), L"axx");
    regExp.SetPattern(L"");
    EXPECT_FALSE(regExp.Find(L"abc", position, length));

    SECEditRegExpSearch::Install();
    SetText(L"id1 = 10\r\nid22 = 20");
    auto& state = GetFindState();
    state = {};
    state.strFind = L"id(\\d+)";
    state.strReplace = L"n$1";
    state.bRegExp = TRUE;
    EXPECT_EQ(C().ReplaceAll(state), 2);
    EXPECT_EQ(Text(), L"n1 = 10\r\nn22 = 20");

    // An empty match inserts the replacement and replaces no character.
    state.strFind = L"^";
    state.strReplace = L"' ";
    EXPECT_EQ(C().ReplaceAll(state), 2);
    EXPECT_EQ(Text(), L"' n1 = 10\r\n' n22 = 20");
}

TEST_F(EditFind, MarkAllBookmarksTheLinesAndF2CyclesThem)
{
    SetText(L"a\r\nb\r\nc\r\nneedle\r\nd");
    auto& state = GetFindState();
    state = {};
    state.strFind = L"needle";
    EXPECT_EQ(C().MarkAll(state), 1);
    EXPECT_TRUE(m_edit.GetLineFlag(3, SECEditController::BookmarkFlag));
    EXPECT_EQ(Caret(), SECEditLineCol(3, 0));
    C().SetCaretPosition(0, 0, FALSE);
    Press(VK_F2);
    EXPECT_EQ(Caret(), SECEditLineCol(3, 0));
    C().SetCaretPosition(1, 0, FALSE);
    Press(VK_F2, Ctrl);
    Press(VK_F2, Shift);
    EXPECT_EQ(Caret(), SECEditLineCol(3, 0)) << "previous bookmark wraps round";
    Press(VK_F2, Shift);
    EXPECT_EQ(Caret(), SECEditLineCol(1, 0));
    Press(VK_F2, Ctrl | Shift);
    EXPECT_EQ(m_edit.CountLinesWithFlag(SECEditController::BookmarkFlag), 0);
    Press(VK_F9);
    EXPECT_TRUE(m_edit.GetLineFlag(1, SECEditController::RoundMarkerFlag));
}

// Mark All bookmarks each line that holds a match once, however many it holds, and wraps round:
// the caret goes to the first marked line the search meets from the caret in its direction.
TEST_F(EditFind, MarkAllMarksEveryLineWithAMatchFromTheCaretRound)
{
    SECEditRegExpSearch::Install();
    const wchar_t* needles = L"needle\r\nneedle neeedle\r\nx\r\nneedle\r\nneedle";
    // Characters beyond 16 bits, and a lone surrogate no match may take in.
    const wchar_t* wide = L"a\U0001F600b\r\n\xD800" L"b\r\n\xDFFF.b\r\nxb";
    struct Case {
        const wchar_t* find;
        bool regExp;
        bool down;
        SECEditLineCol caret;
        std::vector<int> marked;
        int caretLine;
        const wchar_t* text;
    };
    const Case cases[] = {
        { L"needle", false, true, { 0, 0 }, { 0, 1, 3, 4 }, 0, needles },
        { L"needle", false, true, { 2, 0 }, { 0, 1, 3, 4 }, 3, needles },
        { L"needle", false, true, { 4, 6 }, { 0, 1, 3, 4 }, 0, needles }, // every match before the caret
        { L"needle", false, false, { 0, 0 }, { 0, 1, 3, 4 }, 4, needles },
        { L"ne+dle", true, true, { 2, 1 }, { 0, 1, 3, 4 }, 3, needles },
        { L"neee+dle", true, true, { 3, 0 }, { 1 }, 1, needles },
        { L"ne+dle", true, false, { 2, 0 }, { 0, 1, 3, 4 }, 1, needles },
        { L"e$", true, true, { 4, 0 }, { 0, 1, 3, 4 }, 4, needles }, // line ends, the text's end
        { L"^", true, true, { 2, 1 }, { 0, 1, 2, 3, 4 }, 3, needles }, // empty matches
        { L"b$", true, false, { 0, 0 }, { 0, 1, 2, 3 }, 3, wide },
        { L".b", true, true, { 0, 2 }, { 0, 2, 3 }, 2, wide },
    };
    for (const Case& c : cases) {
        SetText(c.text);
        C().SetCaretPosition(c.caret.m_nLine, c.caret.m_nCol, FALSE);
        auto& state = GetFindState();
        state = {};
        state.strFind = c.find;
        state.bRegExp = c.regExp;
        state.bSearchDown = c.down;
        const std::string name = CString(c.find).ToUtf8() + (c.down ? " down" : " up") + " from line " + std::to_string(c.caret.m_nLine);
        EXPECT_EQ(C().MarkAll(state), static_cast<int>(c.marked.size())) << name;
        std::vector<int> marked;
        for (int line = 0; line < m_edit.GetLineCount(); ++line)
            if (m_edit.GetLineFlag(line, SECEditController::BookmarkFlag))
                marked.push_back(line);
        EXPECT_EQ(marked, c.marked) << name;
        EXPECT_EQ(Caret(), SECEditLineCol(c.caretLine, 0)) << name;
    }
}

// Esc while Mark All searches a big text ends it with no line marked and nothing said.
TEST_F(EditFind, MarkAllOfABigTextEndsAtEsc)
{
    SECEditRegExpSearch::Install();
    std::wstring text;
    for (int i = 0; i < 60000; ++i)
        text += L"x = x + " + std::to_wstring(i) + L" ' needle\r\n";
    SetText(text.c_str());
    auto& state = GetFindState();
    state = {};
    state.strFind = L"ne+dle";
    state.bRegExp = TRUE;
    const size_t said = m_messages.texts.size();
    headless->InjectKey(VK_ESCAPE, true);
    headless->InjectKey(VK_ESCAPE, false);
    EXPECT_EQ(C().MarkAll(state), 0);
    EXPECT_EQ(m_edit.CountLinesWithFlag(SECEditController::BookmarkFlag), 0);
    EXPECT_EQ(m_messages.texts.size(), said);

    // Left alone it marks every line, through the pieces the text is searched in.
    EXPECT_EQ(C().MarkAll(state), 60000);
    EXPECT_EQ(m_edit.CountLinesWithFlag(SECEditController::BookmarkFlag), 60000);
    EXPECT_TRUE(m_edit.GetLineFlag(59999, SECEditController::BookmarkFlag));
}

} // namespace
