/*
 * Drives the list box control through a fixture that builds one child list under a fresh top-level
 * parent, fills it, and reads back the selection, texts, item rectangles and the WM_COMMAND
 * notifications the parent received in the message log. Some tests send list box messages and
 * compare the answers. Others inject clicks, keys, drags and clock advances through the headless
 * layer, then check the selection, scroll position, repainted area or pixels. MakeList must run
 * before any helper, since every helper acts on the list and parent fields it sets.
 */
#include "PixelChecks.h"
#include "UserTestSupport.h"

#include <string>

namespace {

// Control id given to every list the fixture makes; Notifications checks the low word of each
// WM_COMMAND against it.
constexpr int kListId = 7;

// Each test calls MakeList first (or sets parent and list itself); the helpers read those two
// fields and never create windows.
class ListBox : public UserTest {
protected:
    // Height of one text row in the system font; the list heights, item points and pixel rows
    // below are counted in multiples of it.
    const int row = SystemFontRowHeight();

    // A bottom of zero means six rows below the top, so the default rectangle gives a list 140
    // pixels wide and row * 6 high.
    HWND MakeList(DWORD style, RECT r = { 10, 10, 150, 0 })
    {
        if (r.bottom == 0)
            r.bottom = r.top + row * 6;
        // Each call makes a new top-level parent, so a test that calls MakeList twice works on the
        // second parent and list from then on.
        parent = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), nullptr, nullptr);
        return list;
    }

    // Appends with LB_ADDSTRING, so in an LBS_SORT list the final order is the sorted one, not the
    // order given here.
    void Fill(std::initializer_list<const wchar_t*> texts)
    {
        for (const wchar_t* text : texts)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }

    // The notification codes the parent got from the list, in order.
    std::vector<WORD> Notifications() const
    {
        std::vector<WORD> codes;
        for (const auto& entry : MessageLog::Instance().entries) {
            // Only commands that this list sent to this parent count, picked out by the control
            // handle in lParam; a wrong control id fails the test but still keeps the code.
            if (entry.window == parent && entry.message == WM_COMMAND && reinterpret_cast<HWND>(entry.lParam) == list) {
                EXPECT_EQ(LOWORD(entry.wParam), kListId);
                codes.push_back(HIWORD(entry.wParam));
            }
        }
        return codes;
    }

    int Selection() const { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

    std::wstring TextOf(int index) const
    {
        // A zeroed 64-character buffer: LB_GETTEXT is given no length, so the item texts used with
        // it stay short.
        wchar_t buffer[64] {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }

    // Five pixels in from the item's left edge and halfway down its row, converted to screen
    // coordinates for injected pointer input.
    POINT ItemPoint(int index) const
    {
        RECT item {};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return ScreenPoint(list, item.left + 5, (item.top + item.bottom) / 2);
    }

    // Set by MakeList, or directly by the tests that build their own list with another style or
    // font.
    HWND parent = nullptr;
    HWND list = nullptr;
};

// Lets the step tables pass a wide string as a message's LPARAM.
LPARAM Text(const wchar_t* text)
{
    return reinterpret_cast<LPARAM>(text);
}

// The steps share one sorted list and each relies on what the earlier ones left: pear, Apple and
// banana sort as Apple, banana, pear, so banana's 6 characters are at index 1, and cherry inserted
// at -1 goes to the end at 3 without sorting.
TEST_F(ListBox, MessagesAnswerAsDocumented)
{
    MakeList(LBS_NOTIFY | LBS_SORT);
    struct Step {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    };
    const Step steps[] = {
        { "add sorted", LB_ADDSTRING, 0, Text(L"pear"), 0 },
        { "add sorted before", LB_ADDSTRING, 0, Text(L"Apple"), 0 },
        { "add sorted between", LB_ADDSTRING, 0, Text(L"banana"), 1 },
        { "insert at the end", LB_INSERTSTRING, static_cast<WPARAM>(-1), Text(L"cherry"), 3 },
        { "insert out of range", LB_INSERTSTRING, 9, Text(L"x"), LB_ERR },
        { "count", LB_GETCOUNT, 0, 0, 4 },
        { "no selection yet", LB_GETCURSEL, 0, 0, LB_ERR },
        { "text length", LB_GETTEXTLEN, 1, 0, 6 },
        { "text length out of range", LB_GETTEXTLEN, 4, 0, LB_ERR },
        { "find a prefix", LB_FINDSTRING, static_cast<WPARAM>(-1), Text(L"BAN"), 1 },
        { "find wraps", LB_FINDSTRING, 2, Text(L"a"), 0 },
        { "find exact needs the whole text", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Text(L"BAN"), LB_ERR },
        { "find exact", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Text(L"PEAR"), 2 },
        { "select a string", LB_SELECTSTRING, static_cast<WPARAM>(-1), Text(L"ch"), 3 },
        { "the selection", LB_GETCURSEL, 0, 0, 3 },
        { "select a missing string", LB_SELECTSTRING, static_cast<WPARAM>(-1), Text(L"kiwi"), LB_ERR },
        { "the selection stays", LB_GETCURSEL, 0, 0, 3 },
        { "set the selection", LB_SETCURSEL, 1, 0, 1 },
        { "item data", LB_SETITEMDATA, 2, 0x1234, LB_OKAY },
        { "item data back", LB_GETITEMDATA, 2, 0, 0x1234 },
        { "item data out of range", LB_GETITEMDATA, 7, 0, LB_ERR },
        { "delete before the selection", LB_DELETESTRING, 0, 0, 3 },
        { "the selection moves with its item", LB_GETCURSEL, 0, 0, 0 },
        { "delete out of range", LB_DELETESTRING, 3, 0, LB_ERR },
        { "set the selection out of range", LB_SETCURSEL, 5, 0, LB_ERR },
        { "which clears it", LB_GETCURSEL, 0, 0, LB_ERR },
        { "item height", LB_GETITEMHEIGHT, 0, 0, row },
        { "item height too big", LB_SETITEMHEIGHT, 0, 300, LB_ERR },
        { "item height changed", LB_SETITEMHEIGHT, 0, 20, LB_OKAY },
        { "item height read back", LB_GETITEMHEIGHT, 0, 0, 20 },
        { "horizontal extent", LB_SETHORIZONTALEXTENT, 400, 0, 0 },
        { "horizontal extent read back", LB_GETHORIZONTALEXTENT, 0, 0, 400 },
        { "top index out of range", LB_SETTOPINDEX, 9, 0, LB_ERR },
        { "reset", LB_RESETCONTENT, 0, 0, LB_OKAY },
        { "empty", LB_GETCOUNT, 0, 0, 0 },
    };
    // The failing step's name goes with its expectation, so one table row that fails does not hide
    // the others.
    for (const Step& step : steps)
        EXPECT_EQ(SendMessageW(list, step.message, step.wParam, step.lParam), step.expected) << step.what;
    // Messages never notify: only the user's own changes do.
    EXPECT_TRUE(Notifications().empty());
}

// A tab inside a text and an empty text both come back unchanged; the empty item reports length 0,
// while index 2, one past the end, gives LB_ERR.
TEST_F(ListBox, TextsComeBackWholeAndOwnerDrawnListsWithoutTextsKeepData)
{
    MakeList(0);
    Fill({ L"one\ttab", L"" });
    EXPECT_EQ(TextOf(0), L"one\ttab");
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, Text(nullptr)), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 2, Text(nullptr)), LB_ERR);
    DestroyWindow(parent);

    // Owner-drawn without LBS_HASSTRINGS, the LPARAM of LB_ADDSTRING is stored as item data, and
    // with no texts to sort the 30, 10, 20 order stays.
    MakeList(LBS_OWNERDRAWFIXED | LBS_SORT);
    for (LPARAM data : { 30, 10, 20 })
        SendMessageW(list, LB_ADDSTRING, 0, data);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 30); // no texts to sort by
    // In such a list LB_FINDSTRING compares the data value itself, so 20 is found at index 2.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 2);
    ULONG_PTR data = 0;
    // LB_GETTEXT copies the item's data into the buffer and answers its size in bytes.
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&data)), static_cast<LRESULT>(sizeof data));
    EXPECT_EQ(data, 10u);
}

TEST_F(ListBox, ClicksSelectAndNotifyTheParentInOrder)
{
    MakeList(LBS_NOTIFY);
    Fill({ L"zero", L"one", L"two" });
    Click(ItemPoint(1));
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(GetFocus(), list);
    // Advancing past the double-click time makes the next click a single one, not the second half
    // of a double click.
    headless->Advance(GetDoubleClickTime() + 1);
    Click(ItemPoint(1)); // the same item again: nothing changed, nothing to report
    headless->Advance(GetDoubleClickTime() + 1);
    Click(ItemPoint(2));
    // Fifty milliseconds stays within the double-click time, so this second click on item 2 is
    // reported as LBN_DBLCLK.
    headless->Advance(50);
    Click(ItemPoint(2)); // a double click
    EXPECT_EQ(Selection(), 2);
    EXPECT_EQ(Notifications(), (std::vector<WORD> { LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK }));

    // Without LBS_NOTIFY only the focus changes are reported.
    HWND quiet = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE, 200, 10, 100, 60, parent, reinterpret_cast<HMENU>(8), nullptr, nullptr);
    SendMessageW(quiet, LB_ADDSTRING, 0, Text(L"a"));
    MessageLog::Instance().entries.clear();
    Click(ScreenPoint(quiet, 5, 5));
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
    std::vector<WORD> codes;
    for (const auto& entry : MessageLog::Instance().entries) {
        // The filter here is on the parent alone: the kill-focus comes from the first list as it
        // loses the focus, and the set-focus from the quiet list.
        if (entry.message == WM_COMMAND && entry.window == parent)
            codes.push_back(HIWORD(entry.wParam));
    }
    EXPECT_EQ(codes, (std::vector<WORD> { LBN_KILLFOCUS, LBN_SETFOCUS }));
}

TEST_F(ListBox, KeysMoveTheSelectionAndScrollItIntoView)
{
    // row * 4 + 2 asks for two pixels more than four rows; without LBS_NOINTEGRALHEIGHT the client
    // area is cut to four whole rows.
    MakeList(LBS_NOTIFY | WS_VSCROLL, { 10, 10, 150, 10 + row * 4 + 2 }); // four rows; two pixels over
    RECT client {};
    GetClientRect(list, &client);
    EXPECT_EQ(client.bottom, row * 4) << "shrunk to whole rows";
    Fill({ L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9" });
    SetFocus(list);
    struct Case {
        unsigned key;
        int selection;
        int top;
    };
    // Each row is the key and the selection and top index after it; with four rows showing, Page
    // Down from 1 lands on 4 with top 1, End lands on 9 with top 6 (9 - 4 + 1), Page Up from 9
    // lands on 6, and Up to 5 scrolls the top to 5.
    const Case cases[] = {
        { VK_DOWN, 0, 0 }, // nothing selected: the caret item is taken first
        { VK_DOWN, 1, 0 },
        { VK_NEXT, 4, 1 },
        { VK_END, 9, 6 },
        { VK_DOWN, 9, 6 }, // already at the end: no change
        { VK_PRIOR, 6, 6 },
        { VK_UP, 5, 5 },
        { VK_HOME, 0, 0 },
        { VK_UP, 0, 0 },
    };
    for (const Case& c : cases) {
        Key(c.key);
        EXPECT_EQ(Selection(), c.selection) << c.key;
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.top) << c.key;
    }
    // nMax is the last index (10 items, so 9) and nPage the four visible rows.
    SCROLLINFO info { sizeof info, SIF_ALL };
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nMax, 9);
    EXPECT_EQ(info.nPage, 4u);
    // Seven changes were made by keys; the four that changed nothing sent nothing.
    std::vector<WORD> codes = Notifications();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 7);
}

// Each step waits, types a letter and checks the selection: b picks banana, l 100 ms later extends
// the search to "bl" and picks blueberry, a after 5000 ms starts over at apple, a again moves on
// to apricot, and z finds nothing and leaves apricot selected.
TEST_F(ListBox, TypingFindsItemsByTheirFirstLetters)
{
    MakeList(LBS_NOTIFY | LBS_SORT);
    Fill({ L"apple", L"apricot", L"banana", L"blueberry", L"cherry" });
    SetFocus(list);
    struct Step {
        wchar_t typed;
        unsigned pause;
        int selection;
    };
    const Step steps[] = { { L'b', 0, 2 }, { L'l', 100, 3 }, { L'a', 5000, 0 }, { L'a', 5000, 1 }, { L'z', 5000, 1 } };
    for (const Step& step : steps) {
        headless->Advance(step.pause);
        // The virtual key is the letter's upper case ('b' gives 'B'), sent together with the typed
        // lowercase text.
        Key('A' + (std::towupper(step.typed) - L'A'), std::wstring(1, step.typed));
        EXPECT_EQ(Selection(), step.selection) << static_cast<char>(step.typed);
    }
}

// Keys are timed by when they were typed: a pause read together with the keys around it (a program
// that fell behind) still starts a new search.
TEST_F(ListBox, KeysReadTogetherAreTimedByWhenTheyWereTyped)
{
    MakeList(LBS_NOTIFY | LBS_SORT);
    Fill({ L"apple", L"apricot", L"banana", L"blueberry", L"cherry" });
    SetFocus(list);
    // Both keys are queued before any pump, with the clock moved 5000 ms between them, so the list
    // reads them together and has only their own times to go by.
    headless->InjectKey('B', true, L"b");
    headless->InjectKey('B', false);
    headless->Advance(5000);
    headless->InjectKey('A', true, L"a");
    headless->InjectKey('A', false);
    Pump();
    EXPECT_EQ(Selection(), 0) << "a search for a, not for ba";
}

TEST_F(ListBox, TheParentCanTakeOverKeysWithWantKeyboardInput)
{
    MakeList(LBS_NOTIFY | LBS_WANTKEYBOARDINPUT);
    Fill({ L"a", L"b", L"c", L"d" });
    SetFocus(list);
    LRESULT answer = -2;
    // The parent's answer to WM_VKEYTOITEM decides the key's effect: -2 means the parent handled
    // it and the list does nothing, a non-negative index is selected, and -1 lets the list do its
    // default move.
    MessageLog::Instance().answer = [&](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (window == parent && message == WM_VKEYTOITEM) {
            EXPECT_EQ(reinterpret_cast<HWND>(lParam), list);
            EXPECT_EQ(LOWORD(wParam), VK_DOWN);
            return answer;
        }
        return std::nullopt;
    };
    struct Case {
        LRESULT answer;
        int selection;
    };
    // -2 leaves the list without a selection; 3 selects the last item; -1 moves Down from 3, which
    // is already the last of four, so 3 stays.
    for (Case c : { Case { -2, LB_ERR }, Case { 3, 3 }, Case { -1, 3 } }) {
        answer = c.answer;
        Key(VK_DOWN);
        EXPECT_EQ(Selection(), c.selection) << c.answer;
    }
    // One WM_VKEYTOITEM per Down, whatever the parent answered.
    EXPECT_EQ(MessageLog::Instance().Count(parent, WM_VKEYTOITEM), 3);
}

TEST_F(ListBox, DraggingPastTheEndScrollsOnTheClock)
{
    MakeList(LBS_NOTIFY | WS_VSCROLL, { 10, 10, 150, 10 + row * 3 });
    Fill({ L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7" });
    POINT start = ItemPoint(0);
    headless->InjectMouseMove(start);
    headless->InjectButton(1, true, start);
    Pump();
    // Ten pixels below the bottom of the third row, outside the list; the move alone selects item
    // 3 at once.
    POINT below = ScreenPoint(list, 20, row * 3 + 10);
    headless->InjectMouseMove(below);
    Pump();
    EXPECT_EQ(Selection(), 3);
    // Each 100 ms advance lets the list scroll and select one item further, stopping at the last
    // item, 7.
    for (int expected : { 4, 5, 6, 7, 7 }) {
        headless->Advance(100);
        Pump();
        EXPECT_EQ(Selection(), expected);
    }
    // Top index 5 keeps item 7 in the last of the three visible rows.
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 5);
    headless->InjectButton(1, false, below);
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    // The whole drag, with its many selection moves, reports a single LBN_SELCHANGE after the
    // focus change.
    EXPECT_EQ(Notifications(), (std::vector<WORD> { LBN_SETFOCUS, LBN_SELCHANGE }));
}

TEST_F(ListBox, OwnerDrawnItemsAreMeasuredOnceAndDrawnByTheParent)
{
    std::vector<DRAWITEMSTRUCT> drawn;
    // The answer is installed before MakeList, since the parent is asked to measure while the
    // fixed-height list is created.
    MessageLog::Instance().answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_MEASUREITEM) {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            EXPECT_EQ(measure->CtlType, static_cast<UINT>(ODT_LISTBOX));
            EXPECT_EQ(measure->CtlID, static_cast<UINT>(kListId));
            measure->itemHeight = 18;
            return TRUE;
        }
        if (message == WM_DRAWITEM) {
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return std::nullopt;
    };
    // LBS_HASSTRINGS keeps texts in the owner-drawn list; LBS_NOINTEGRALHEIGHT leaves its 90-pixel
    // height as given.
    MakeList(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, { 10, 10, 150, 100 });
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 18);
    Fill({ L"a", L"b" });
    SendMessageW(list, LB_SETITEMDATA, 1, 77);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SetFocus(list);
    // Cleared after the setup so that only the items drawn by the following paint are counted.
    drawn.clear();
    UpdateWindow(list);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].itemID, 1u);
    EXPECT_EQ(drawn[1].itemData, 77u);
    EXPECT_EQ(drawn[1].itemState, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(drawn[1].hwndItem, list);
    // With items 18 pixels high, item 1's rectangle runs from 18 to 36.
    EXPECT_EQ(drawn[1].rcItem.top, 18);
    EXPECT_EQ(drawn[1].rcItem.bottom, 36);
    EXPECT_EQ(drawn[0].itemState, 0u);
    // Fixed-height lists measure once, at creation, however many items are added afterwards.
    EXPECT_EQ(MessageLog::Instance().Count(parent, WM_MEASUREITEM), 1);
}

TEST_F(ListBox, SelectionColoursAndTheOwnersBrushShow)
{
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    MessageLog::Instance().answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CTLCOLORLISTBOX)
            return reinterpret_cast<LRESULT>(yellow);
        return std::nullopt;
    };
    MakeList(LBS_NOINTEGRALHEIGHT);
    Fill({ L"first", L"second" });
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    UpdateWindow(list);
    // y = 5 lies in row 0, unselected; row + 6 lies in the selected row 1; row * 3 lies below both
    // items.
    EXPECT_EQ(PixelAt(list, 100, 5), RGB(255, 255, 0)) << "an unselected row shows the owner's brush";
    EXPECT_EQ(PixelAt(list, 100, row + 6), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelAt(list, 100, row * 3), RGB(255, 255, 0)) << "below the items";
    // Some of the selected text is drawn in the highlight text colour.
    bool textShown = false;
    // Scans the left part of the selected row for any pixel that is not the highlight colour,
    // which only its text can supply.
    for (int x = 2; x < 40 && !textShown; ++x) {
        for (int y = row; y < 2 * row && !textShown; ++y)
            textShown = PixelAt(list, x, y) != GetSysColor(COLOR_HIGHLIGHT);
    }
    EXPECT_TRUE(textShown);
    // The brush belongs to the test and is deleted only once the list has stopped painting with
    // it.
    DeleteObject(yellow);
}

TEST_F(ListBox, AFocusedListWithASelectionMatchesItsExpectedPicture)
{
    parent = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"MS Sans Serif");
    // LBS_NOINTEGRALHEIGHT keeps the 45-pixel height, so the picture's size does not depend on the
    // row height.
    list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 10, 10, 60, 45, parent,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), nullptr, nullptr);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Fill({ L"Sine", L"Cosine", L"Tangent" });
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SetFocus(list);
    UpdateWindow(list);
    EXPECT_TRUE(pixel_checks::MatchesExpectedImage(list, "listbox-selected.png"));
    DeleteObject(font);
}

TEST_F(ListBox, ASelectionChangeRepaintsOnlyTheRowsInvolved)
{
    MakeList(LBS_NOINTEGRALHEIGHT, { 10, 10, 150, 150 });
    Fill({ L"0", L"1", L"2", L"3", L"4", L"5" });
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    UpdateWindow(list);
    SendMessageW(list, LB_SETCURSEL, 3, 0);
    RECT update {};
    // FALSE asks for the update rectangle without erasing it.
    ASSERT_TRUE(GetUpdateRect(list, &update, FALSE));
    RECT client {};
    GetClientRect(list, &client);
    // Moving the selection from 1 to 3 invalidates both rows; their bounding rectangle spans rows
    // 1 to 3, top row and bottom row * 4, across the full width.
    EXPECT_EQ(update.top, row);
    EXPECT_EQ(update.bottom, row * 4);
    EXPECT_EQ(update.right, client.right);
    UpdateWindow(list);
    SendMessageW(list, LB_SETCURSEL, 3, 0);
    // Setting the same selection again invalidates nothing.
    EXPECT_FALSE(GetUpdateRect(list, &update, FALSE)) << "nothing changed, nothing to draw";
}

TEST_F(ListBox, TabStopsSpreadColumns)
{
    MakeList(LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT);
    Fill({ L"\tX" });
    int stop = 20; // dialog units
    SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    UpdateWindow(list);
    // True at the first pixel in the top row, between from and to, that is not the window colour.
    auto darkIn = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < row; ++y) {
                if (PixelAt(list, x, y) != GetSysColor(COLOR_WINDOW))
                    return true;
            }
        }
        return false;
    };
    // Dialog units become pixels at a quarter of the horizontal base unit: with a base unit of 8,
    // 20 units would be 40 pixels.
    int stopPixels = stop * LOWORD(GetDialogBaseUnits()) / 4;
    EXPECT_FALSE(darkIn(0, stopPixels));
    EXPECT_TRUE(darkIn(stopPixels, stopPixels + 12));
}

TEST_F(ListBox, AHorizontalExtentWiderThanTheListScrollsItSideways)
{
    MakeList(WS_HSCROLL | LBS_NOINTEGRALHEIGHT, { 10, 10, 110, 110 });
    Fill({ L"a long line" });
    // With no extent wider than the list, WS_HSCROLL is taken off the style.
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) << "nothing to scroll yet";
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 300, 0);
    ASSERT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
    RECT client {};
    GetClientRect(list, &client);
    SCROLLINFO info { sizeof info, SIF_ALL };
    GetScrollInfo(list, SB_HORZ, &info);
    // nMax is the extent minus one (300 gives 299), and the page is the client width.
    EXPECT_EQ(info.nMax, 299);
    EXPECT_EQ(info.nPage, static_cast<UINT>(client.right));
    struct Case {
        WORD request;
        int offset;
    };
    const int page = client.right;
    // Page right moves by one page; SB_RIGHT goes to the end, 300 - page; a further page right is
    // held at that end; SB_LEFT returns to 0.
    for (Case c : { Case { SB_PAGERIGHT, page }, Case { SB_RIGHT, 300 - page }, Case { SB_PAGERIGHT, 300 - page }, Case { SB_LEFT, 0 } }) {
        SendMessageW(list, WM_HSCROLL, c.request, 0);
        RECT item {};
        SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        // Scrolling sideways moves the item rectangle left by the offset, so its negative left
        // edge equals the scroll position.
        EXPECT_EQ(-item.left, c.offset) << c.request;
        EXPECT_EQ(GetScrollPos(list, SB_HORZ), c.offset) << c.request;
    }
}

// A thumb dragged down a list of 100,000 items leaves it on release where the drag showed it, past
// the 65,536 positions that a scroll request itself has room for.
TEST_F(ListBox, AThumbDraggedPastSixteenBitsStaysWhereItWasLetGo)
{
    MakeList(WS_VSCROLL | LBS_NOINTEGRALHEIGHT, { 10, 10, 150, 10 + row * 10 });
    for (int i = 0; i < 100000; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
    Pump();
    RECT window {};
    GetWindowRect(list, &window);
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL), arrowHeight = GetSystemMetrics(SM_CYVSCROLL);
    // The thumb's point is the middle of the bar, two pixels below the up arrow; the drag goes
    // three quarters of the track between the arrows.
    const POINT thumb { window.right - barWidth / 2, window.top + arrowHeight + 2 };
    const POINT to { thumb.x, thumb.y + (window.bottom - window.top - 2 * arrowHeight) * 3 / 4 };
    auto top = [&] { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); };
    int whileDragged = -1;
    // The callback runs while the button is still held, recording the top index the drag has
    // shown.
    DragThumb(thumb, to, [&] { whileDragged = top(); });
    EXPECT_GT(whileDragged, 65536);
    EXPECT_EQ(top(), whileDragged);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), whileDragged);
}

TEST_F(ListBox, ItsEdgeAndScrollBarShowOnceTheParentHasPainted)
{
    parent = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    list = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 120, 4 + row * 4, parent,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), nullptr, nullptr);
    Fill({ L"0", L"1", L"2", L"3", L"4", L"5" });
    UpdateWindow(parent);
    // A window DC reaches the non-client area, where the edge and the scroll bar are drawn.
    HDC dc = GetWindowDC(list);
    RECT window {};
    GetWindowRect(list, &window);
    int width = window.right - window.left;
    // Row 0 is the top of the sunken client edge; width - 3 at y = 5 falls inside the up arrow's
    // box of the scroll bar.
    EXPECT_EQ(GetPixel(dc, 5, 0), GetSysColor(COLOR_BTNSHADOW)) << "the sunken edge";
    EXPECT_EQ(GetPixel(dc, width - 3, 5), GetSysColor(COLOR_3DDKSHADOW)) << "the up arrow's dark edge";
    ReleaseDC(list, dc);
}

} // namespace
