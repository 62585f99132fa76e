/*
 * Drives the Edit window class through a headless platform and checks what it does. Each test
 * builds a top-level parent and an edit child with MakeEdit, injects keys, mouse buttons,
 * clipboard and selection events through `headless`, and drains the queue with Pump before it
 * checks text, selection, notifications or pixels. Tests read the parent's WM_COMMAND traffic back
 * from MessageLog's entries, clearing them first so only the checked action counts, and its
 * `answer` hook lets a test reply to a parent message. Table-driven tests destroy `parent` at the
 * end of each case, because every MakeEdit call replaces it. EditLook adds pixel checks and a
 * comparison with reference PNG images.
 */
#include "UserTestSupport.h"
#include "platform/user/WindowTree.h"

#include <cstring>
#include <cwctype>

namespace {

// Child ID given to the edit through the HMENU argument; the notification test expects it in the
// low word of every WM_COMMAND the parent receives.
constexpr int kEditId = 1001;
// Bit flags for Press, combined with |, as in kControl | kShift.
constexpr int kShift = 1, kControl = 2;
// ES_AUTOHSCROLL lets a single-line edit take text past its visible width;
// WithoutAutoScrollTheViewIsTheLimit drops it to show the opposite.
constexpr DWORD kSingleLine = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
// ES_AUTOVSCROLL lets lines run past the visible height, and WS_VSCROLL gives the scroll bar whose
// range ScrollBarsAndScrollMessages reads.
constexpr DWORD kMultiLine = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;

// Fixture holding helpers that build an edit, drive it with injected input and read back its text,
// selection, clipboard and notifications; `parent` is the only state the helpers share.
class Edit : public UserTest {
protected:
    // Each call makes a new top-level window and overwrites `parent`, so a loop that calls it
    // again must destroy the previous parent first. The default rectangle gives a 150 by 23 window
    // in the parent's client coordinates.
    HWND MakeEdit(DWORD style = kSingleLine, const wchar_t* text = L"", RECT r = { 10, 10, 160, 33 }, DWORD exStyle = WS_EX_CLIENTEDGE)
    {
        parent = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 500, 400 });
        // The control ID travels in the HMENU slot, cast through UINT_PTR so the integer widens
        // before it becomes a pointer.
        HWND edit = CreateWindowExW(exStyle, L"Edit", text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), nullptr, nullptr);
        // FALSE asks for no redraw here; the Pump that follows handles the creation and paint
        // messages, so a test that clears the log afterwards sees only its own action.
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        Pump();
        return edit;
    }

    // One extra character leaves room for the terminating null GetWindowTextW writes; resizing to
    // the count it returns drops that null, so "abc" comes back with size 3.
    static std::wstring TextOf(HWND edit)
    {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    // Reads through the two pointers rather than the packed return value, so positions above 65535
    // are not cut off. The pair comes back ordered, start then end, whatever order EM_SETSEL was
    // given.
    static std::pair<int, int> SelectionOf(HWND edit)
    {
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return { static_cast<int>(start), static_cast<int>(end) };
    }

    // The edit's notifications to its parent, in order.
    std::vector<WORD> Notifications(HWND edit) const
    {
        // Keeps only WM_COMMAND messages at the parent whose lParam is this edit and returns their
        // high words, the notification codes, covering everything logged since the entries were
        // last cleared.
        std::vector<WORD> codes;
        for (const auto& entry : MessageLog::Instance().entries) {
            if (entry.window == parent && entry.message == WM_COMMAND && reinterpret_cast<HWND>(entry.lParam) == edit)
                codes.push_back(HIWORD(entry.wParam));
        }
        return codes;
    }

    // Presses the modifiers first, then the key with the character it produces, releases the key
    // and the modifiers in reverse order, and pumps once, so the edit handles the whole chord
    // before the test reads anything.
    void Press(unsigned virtualKey, int modifiers = 0, std::wstring text = {})
    {
        if (modifiers & kShift)
            headless->InjectKey(VK_SHIFT, true);
        if (modifiers & kControl)
            headless->InjectKey(VK_CONTROL, true);
        // Only the key-down event carries the text; the key-up that follows carries none.
        headless->InjectKey(virtualKey, true, std::move(text));
        headless->InjectKey(virtualKey, false);
        if (modifiers & kControl)
            headless->InjectKey(VK_CONTROL, false);
        if (modifiers & kShift)
            headless->InjectKey(VK_SHIFT, false);
        Pump();
    }

    // Letters and digits use their upper-case character as the virtual key, since those key codes
    // match it; any other character is sent on VK_OEM_PLUS with the character itself as text. For
    // "1\r2" that gives '1', then VK_OEM_PLUS carrying "\r", then '2', each with its own Pump.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            Press(std::iswalnum(c) ? static_cast<unsigned>(std::towupper(c)) : VK_OEM_PLUS, 0, std::wstring(1, c));
    }

    // Puts text on the clipboard as CF_UNICODETEXT, including its null; a test calls it before an
    // action so a paste has known input and a failed copy leaves this text in place.
    void ClipboardHolds(const wchar_t* text)
    {
        // Counts the terminating null, so "old" needs 4 wide characters.
        size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
        // SetClipboardData takes a movable global block, and once it succeeds the clipboard owns
        // the block, so it is not freed here.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(memory), text, bytes);
        GlobalUnlock(memory);
        OpenClipboard(nullptr);
        // EmptyClipboard must come before SetClipboardData so the old formats go and this call's
        // data is the only content.
        EmptyClipboard();
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
    }

    // Returns an empty string when the clipboard holds no CF_UNICODETEXT, and copies the text into
    // the string before closing the clipboard.
    static std::wstring ClipboardText()
    {
        OpenClipboard(nullptr);
        std::wstring text;
        if (HANDLE memory = GetClipboardData(CF_UNICODETEXT))
            text = static_cast<const wchar_t*>(GlobalLock(memory));
        CloseClipboard();
        return text;
    }

    // EM_POSFROMCHAR packs x in the low word and y in the high word. Casting each through SHORT
    // keeps negative coordinates for characters scrolled out of view, and the -1 failure answer
    // becomes (-1, -1).
    static POINT CharPoint(HWND edit, int position)
    {
        auto packed = static_cast<DWORD>(SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(position), 0));
        return { static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed)) };
    }

    // Move, press, move, release, then one Pump, so the edit takes the whole drag as one gesture
    // and releases capture on the button-up.
    void Drag(HWND edit, POINT from, POINT to, int buttons = 1)
    {
        headless->InjectMouseMove(ScreenPoint(edit, from.x, from.y));
        headless->InjectButton(buttons, true, ScreenPoint(edit, from.x, from.y));
        headless->InjectMouseMove(ScreenPoint(edit, to.x, to.y));
        headless->InjectButton(buttons, false, ScreenPoint(edit, to.x, to.y));
        Pump();
    }

    // Top-level window of the most recent MakeEdit; Notifications, WindowPixel and the message
    // filters all compare against it.
    HWND parent = nullptr;
};

// A fresh edit keeps its creation text, puts the caret at 0, and starts with the stock limit, one
// line, nothing to undo, no modified flag and the font MakeEdit set.
TEST_F(Edit, CreatesWithItsTextAndDefaults)
{
    HWND edit = MakeEdit(kSingleLine, L"1+2");
    ASSERT_TRUE(edit);
    wchar_t className[16] {};
    GetClassNameW(edit, className, 16);
    EXPECT_STREQ(className, L"Edit");
    EXPECT_EQ(TextOf(edit), L"1+2");
    EXPECT_EQ(SelectionOf(edit), std::make_pair(0, 0));
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 32767);
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
    // A short buffer gets what fits and a null.
    wchar_t buffer[3];
    // Room for 3 characters gives 2 of "1+2" plus the null, and the return value counts only the
    // 2.
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_STREQ(buffer, L"1+");
}

TEST_F(Edit, NotifiesUpdateBeforeThePaintAndChangeAfter)
{
    // Each case names an action on an edit holding "abc" and the order of events it must cause at
    // the parent: notification codes, with "paint" wherever drawing shows as WM_CTLCOLOREDIT.
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> action;
        std::vector<std::string> expected;
    } cases[] = {
        { "typing", kSingleLine, [this](HWND) { Type(L"7"); }, { "update", "paint", "change" } },
        { "WM_SETTEXT", kSingleLine, [](HWND e) { SetWindowTextW(e, L"x"); }, { "update", "paint", "change" } },
        { "WM_SETTEXT multi-line", kMultiLine, [](HWND e) { SetWindowTextW(e, L"x"); }, { "update", "paint" } },
        { "EM_REPLACESEL", kSingleLine, [](HWND e) { SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"y")); }, { "update", "paint", "change" } },
        { "EM_SETSEL", kSingleLine, [](HWND e) { SendMessageW(e, EM_SETSEL, 0, -1); }, { "paint" } },
        { "focus", kSingleLine, [](HWND e) { SetFocus(e); SetFocus(nullptr); }, { "setfocus", "killfocus" } },
        { "over the limit", kSingleLine, [this](HWND e) { SendMessageW(e, EM_SETLIMITTEXT, 3, 0); Type(L"9"); }, { "maxtext" } },
    };
    // For "over the limit" the limit of 3 equals the length of "abc", so the typed 9 is refused
    // and only EN_MAXTEXT comes, with no update, paint or change. Multi-line WM_SETTEXT sends no
    // EN_CHANGE, while single-line does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(c.style, L"abc");
        // Focus and the caret after "abc" make typing append, and put the setup's own
        // notifications before the log is cleared.
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 3, 3);
        Pump();
        // The focus case leaves the edit unfocused so its action produces both EN_SETFOCUS and
        // EN_KILLFOCUS.
        if (std::string(c.name) == "focus")
            SetFocus(nullptr);
        Pump();
        // Clears everything the setup logged so `seen` holds only what the action caused.
        MessageLog::Instance().entries.clear();
        c.action(edit);
        Pump();
        std::vector<std::string> seen;
        for (const auto& entry : MessageLog::Instance().entries) {
            if (entry.window != parent)
                continue;
            // The edit sends WM_CTLCOLOREDIT to its parent while it draws, so it marks a paint;
            // consecutive ones fold into a single "paint" because one repaint can send it more
            // than once.
            if (entry.message == WM_CTLCOLOREDIT && (seen.empty() || seen.back() != "paint"))
                seen.push_back("paint");
            if (entry.message != WM_COMMAND || reinterpret_cast<HWND>(entry.lParam) != edit)
                continue;
            // Every notification must carry the control ID given at creation.
            EXPECT_EQ(LOWORD(entry.wParam), kEditId);
            switch (HIWORD(entry.wParam)) {
            case EN_UPDATE: seen.push_back("update"); break;
            case EN_CHANGE: seen.push_back("change"); break;
            case EN_SETFOCUS: seen.push_back("setfocus"); break;
            case EN_KILLFOCUS: seen.push_back("killfocus"); break;
            case EN_MAXTEXT: seen.push_back("maxtext"); break;
            // Codes with no name become "other", so any unexpected notification makes the
            // comparison fail.
            default: seen.push_back("other"); break;
            }
        }
        EXPECT_EQ(seen, c.expected);
        // The next case's MakeEdit makes a new parent, so this one goes first.
        DestroyWindow(parent);
    }
}

// One press for Press; the default member values let a case write just { VK_LEFT }.
struct KeyStroke {
    unsigned key;
    int modifiers = 0;
    std::wstring text = {};
};

TEST_F(Edit, KeysMoveSelectAndEdit)
{
    struct Case {
        const char* name;
        DWORD style;
        const wchar_t* text;
        int anchor, caret;
        std::vector<KeyStroke> keys;
        const wchar_t* expected;
        std::pair<int, int> selection;
    } cases[] = {
        { "left", kSingleLine, L"sin(x)", 3, 3, { { VK_LEFT } }, L"sin(x)", { 2, 2 } },
        { "left collapses a selection", kSingleLine, L"sin(x)", 1, 4, { { VK_LEFT } }, L"sin(x)", { 1, 1 } },
        { "shift+right extends", kSingleLine, L"sin(x)", 1, 1, { { VK_RIGHT, kShift }, { VK_RIGHT, kShift } }, L"sin(x)", { 1, 3 } },
        { "ctrl+right by word", kSingleLine, L"a + bc", 0, 0, { { VK_RIGHT, kControl }, { VK_RIGHT, kControl } }, L"a + bc", { 4, 4 } },
        { "ctrl+shift+left", kSingleLine, L"a + bc", 6, 6, { { VK_LEFT, kControl | kShift } }, L"a + bc", { 4, 6 } },
        { "home and end", kSingleLine, L"abc", 1, 1, { { VK_END }, { VK_HOME, kShift } }, L"abc", { 0, 3 } },
        { "up and down in one line", kSingleLine, L"abc", 1, 1, { { VK_DOWN }, { VK_DOWN }, { VK_UP } }, L"abc", { 2, 2 } },
        { "backspace and delete", kSingleLine, L"12345", 2, 2, { { VK_BACK, 0, L"\b" }, { VK_DELETE } }, L"145", { 1, 1 } },
        { "ctrl+backspace", kSingleLine, L"pi * 22", 7, 7, { { VK_BACK, kControl, L"\x7f" } }, L"pi * ", { 5, 5 } },
        { "ctrl+delete", kSingleLine, L"pi * 22", 0, 0, { { VK_DELETE, kControl } }, L"* 22", { 0, 0 } },
        { "typing replaces the selection", kSingleLine, L"2*x", 2, 3, { { 'Y', 0, L"y" } }, L"2*y", { 3, 3 } },
        { "ctrl+a", kSingleLine, L"abc", 1, 1, { { 'A', kControl, L"\x01" } }, L"abc", { 0, 3 } },
        { "ctrl+z undoes the typing", kSingleLine, L"ab", 2, 2, { { 'C', 0, L"c" }, { 'D', 0, L"d" }, { 'Z', kControl, L"\x1a" } }, L"ab", { 2, 2 } },
        { "enter in one line does nothing", kSingleLine, L"ab", 2, 2, { { VK_RETURN, 0, L"\r" } }, L"ab", { 2, 2 } },
        { "enter breaks a line", kMultiLine, L"ab", 1, 1, { { VK_RETURN, 0, L"\r" } }, L"a\r\nb", { 3, 3 } },
        { "tab in many lines", kMultiLine, L"ab", 1, 1, { { VK_TAB, 0, L"\t" } }, L"a\tb", { 2, 2 } },
        { "down keeps the column", kMultiLine, L"abc\r\nxyz", 1, 1, { { VK_DOWN } }, L"abc\r\nxyz", { 6, 6 } },
        { "end of line", kMultiLine, L"abc\r\nxyz", 1, 1, { { VK_END } }, L"abc\r\nxyz", { 3, 3 } },
        { "ctrl+end", kMultiLine, L"abc\r\nxyz", 1, 1, { { VK_END, kControl } }, L"abc\r\nxyz", { 8, 8 } },
        { "backspace joins lines", kMultiLine, L"ab\r\ncd", 4, 4, { { VK_BACK, 0, L"\b" } }, L"abcd", { 2, 2 } },
        { "read-only ignores typing", kSingleLine | ES_READONLY, L"ab", 2, 2, { { 'C', 0, L"c" }, { VK_BACK, 0, L"\b" } }, L"ab", { 2, 2 } },
        { "number takes digits only", kSingleLine | ES_NUMBER, L"", 0, 0, { { '1', 0, L"1" }, { 'X', 0, L"x" }, { '2', 0, L"2" } }, L"12", { 2, 2 } },
        { "uppercase", kSingleLine | ES_UPPERCASE, L"", 0, 0, { { 'E', 0, L"e" } }, L"E", { 1, 1 } },
        { "lowercase", kSingleLine | ES_LOWERCASE, L"", 0, 0, { { 'E', kShift, L"E" } }, L"e", { 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The taller 190 by 70 window leaves room for two lines in the multi-line cases.
        HWND edit = MakeEdit(c.style, c.text, { 10, 10, 200, 80 });
        SetFocus(edit);
        // wParam is the anchor and lParam the caret, so "ctrl+shift+left" starting at 6 moves the
        // caret to 4 and reads back as (4, 6).
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.anchor), c.caret);
        for (const KeyStroke& stroke : c.keys)
            Press(stroke.key, stroke.modifiers, stroke.text);
        EXPECT_EQ(TextOf(edit), c.expected);
        EXPECT_EQ(SelectionOf(edit), c.selection);
        DestroyWindow(parent);
    }
}

// Each case starts from "12+34" with "+3" (positions 2 to 4) selected and "old" on the clipboard,
// so "old" left in place after a copy or cut means nothing was written.
TEST_F(Edit, TheClipboardKeysAndMessages)
{
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> action;
        const wchar_t* expectedText;
        const wchar_t* expectedClipboard;
    } cases[] = {
        { "ctrl+c", kSingleLine, [this](HWND) { Press('C', kControl, L"\x03"); }, L"12+34", L"+3" },
        { "ctrl+insert", kSingleLine, [this](HWND) { Press(VK_INSERT, kControl); }, L"12+34", L"+3" },
        { "ctrl+x", kSingleLine, [this](HWND) { Press('X', kControl, L"\x18"); }, L"124", L"+3" },
        { "shift+delete", kSingleLine, [this](HWND) { Press(VK_DELETE, kShift); }, L"124", L"+3" },
        { "ctrl+v", kSingleLine, [this](HWND) { Press('V', kControl, L"\x16"); }, L"12old4", L"old" },
        { "shift+insert", kSingleLine, [this](HWND) { Press(VK_INSERT, kShift); }, L"12old4", L"old" },
        { "WM_CLEAR", kSingleLine, [](HWND e) { SendMessageW(e, WM_CLEAR, 0, 0); }, L"124", L"old" },
        { "WM_CUT read-only", kSingleLine | ES_READONLY, [](HWND e) { SendMessageW(e, WM_CUT, 0, 0); }, L"12+34", L"old" },
        { "WM_COPY read-only", kSingleLine | ES_READONLY, [](HWND e) { SendMessageW(e, WM_COPY, 0, 0); }, L"12+34", L"+3" },
        { "WM_PASTE read-only", kSingleLine | ES_READONLY, [](HWND e) { SendMessageW(e, WM_PASTE, 0, 0); }, L"12+34", L"old" },
        { "password copies nothing", kSingleLine | ES_PASSWORD, [](HWND e) { SendMessageW(e, WM_COPY, 0, 0); SendMessageW(e, WM_CUT, 0, 0); }, L"12+34", L"old" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read-only fields still copy, but cut and paste neither change the text nor touch the
        // clipboard; password fields copy and cut nothing.
        HWND edit = MakeEdit(c.style, L"12+34");
        ClipboardHolds(L"old");
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 2, 4);
        c.action(edit);
        Pump();
        EXPECT_EQ(TextOf(edit), c.expectedText);
        EXPECT_EQ(ClipboardText(), c.expectedClipboard);
        DestroyWindow(parent);
    }
}

// A single-line edit keeps a pasted text only up to its first line break, and a multi-line edit
// turns a lone "\n" or "\r" into "\r\n".
TEST_F(Edit, PastedLineEndsFitTheControl)
{
    struct Case {
        DWORD style;
        const wchar_t* pasted;
        const wchar_t* expected;
    } cases[] = {
        { kSingleLine, L"first\r\nsecond", L"first" },
        { kSingleLine, L"first\nsecond", L"first" },
        { kMultiLine, L"a\nb\rc\r\nd", L"a\r\nb\r\nc\r\nd" },
    };
    for (const Case& c : cases) {
        // The trace shows the pasted text, since these cases have no name.
        SCOPED_TRACE(testing::Message() << c.pasted);
        HWND edit = MakeEdit(c.style);
        ClipboardHolds(c.pasted);
        // WM_PASTE works on an unfocused edit; the caret of an empty edit is at 0, so the result
        // is the pasted text alone.
        SendMessageW(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(TextOf(edit), c.expected);
        DestroyWindow(parent);
    }
}

// Once another program has taken the clipboard, the field's own earlier copy is the clipboard no
// longer: a paste takes that program's text when it comes within the wait, and otherwise
// nothing, leaving the field as it was.
TEST_F(Edit, APasteTakesOnlyWhatTheClipboardsHolderGivesInTime)
{
    // Builds a clipboard takeover by another program: a null text means it offers no text, and a
    // null delay means it never answers.
    const auto otherProgram = [this](std::optional<std::string> text, std::optional<std::uint32_t> answerAfterMs) {
        // Captures the text and delay by value, so the closure stays valid after otherProgram
        // returns.
        return [=, this] { headless->GiveSelectionToAnotherProgram(SelectionKind::Clipboard, text, answerAfterMs); };
    };
    struct Case {
        const char* name;
        std::function<void()> takeTheClipboard;
        const wchar_t* expected;
    } cases[] = {
        { "and went away", [this] { headless->LetSelectionGo(SelectionKind::Clipboard); }, L"5" },
        { "offering no text", otherProgram(std::nullopt, 0), L"5" },
        { "never answering", otherProgram("222", std::nullopt), L"5" },
        { "answering too late", otherProgram("222", kSelectionWaitLimitMs + 1), L"5" },
        { "answering in time", otherProgram("222", kSelectionWaitLimitMs - 1), L"5222" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit();
        SetFocus(edit);
        // Typing, select-all and copy make this field the clipboard's last holder before another
        // program takes it.
        Type(L"111");
        Press('A', kControl, L"\x01");
        Press('C', kControl, L"\x03");
        c.takeTheClipboard();
        // Select-all then "5" replaces "111", leaving "5" with the caret after it, so a paste that
        // gets nothing leaves "5" and one that gets "222" gives "5222".
        Press('A', kControl, L"\x01");
        Type(L"5");
        // Headless time at the paste's start; the check below holds every case, including a holder
        // that never answers, within kSelectionWaitLimitMs.
        const std::uint32_t before = headless->Now();
        Press('V', kControl, L"\x16");
        EXPECT_EQ(TextOf(edit), c.expected);
        EXPECT_LE(headless->Now() - before, kSelectionWaitLimitMs) << "the paste waited past its bound";
        DestroyWindow(parent);
    }
}

// While a paste waits for a holder that never answers, Esc gives the wait up at once; a key typed
// meanwhile reaches the field after the wait, which left the field as it was.
TEST_F(Edit, EscEndsAPastesWaitAndAKeyTypedMeanwhileFollowsIt)
{
    // The holder set once here never answers, and both passes paste into the same field, so each
    // pass adds only its typed 7: "57" after the first and "577" after the second.
    HWND edit = MakeEdit(kSingleLine, L"5");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 1, 1);
    headless->GiveSelectionToAnotherProgram(SelectionKind::Clipboard, "222", std::nullopt);
    // The first pass lets the wait run out; the second presses Esc right after the paste keys,
    // before the 7.
    for (bool escape : { false, true }) {
        SCOPED_TRACE(escape ? "Esc" : "the wait's end");
        headless->InjectKey(VK_CONTROL, true);
        // All keys are queued before the single Pump, so the 7 waits in the queue behind the
        // paste.
        headless->InjectKey('V', true, L"\x16");
        headless->InjectKey('V', false);
        headless->InjectKey(VK_CONTROL, false);
        if (escape) {
            headless->InjectKey(VK_ESCAPE, true, L"\x1b");
            headless->InjectKey(VK_ESCAPE, false);
        }
        headless->InjectKey('7', true, L"7");
        headless->InjectKey('7', false);
        const std::uint32_t before = headless->Now();
        Pump();
        // Headless time shows how long the paste waited: the whole limit without Esc, none with
        // it.
        EXPECT_EQ(headless->Now() - before, escape ? 0u : kSelectionWaitLimitMs);
    }
    EXPECT_EQ(TextOf(edit), L"577");
}

// A window the window manager enlarges while a paste waits takes its size and paints what it grew
// by within the wait: when the holder's text arrives, the screen already shows the added area.
TEST_F(Edit, AWindowResizedWhileAPasteWaitsIsPaintedBeforeTheTextArrives)
{
    // The caret after "5" makes the arriving "222" give "5222".
    HWND edit = MakeEdit(kSingleLine, L"5");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 1, 1);
    RECT bounds;
    GetWindowRect(parent, &bounds);
    // The window grows by 200 by 150, and `added` lies 20 pixels in from the new corner, outside
    // the old window.
    const RECT larger { bounds.left, bounds.top, bounds.right + 200, bounds.bottom + 150 };
    const POINT added { larger.right - 20, larger.bottom - 20 };
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    // Fails early if the screen there already shows the background colour, which would make the
    // later check pass without any painting.
    ASSERT_NE(ScreenPixel(added.x, added.y), background);
    std::optional<COLORREF> shownWhenTheTextCame;
    // Records the screen pixel at the first EN_CHANGE, which comes when the pasted text goes into
    // the field; returning nullopt lets the message go on as usual.
    MessageLog::Instance().answer = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (window == parent && message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && !shownWhenTheTextCame)
            shownWhenTheTextCame = ScreenPixel(added.x, added.y);
        return std::nullopt;
    };
    // The holder answers one millisecond inside the limit, so the paste succeeds after waiting.
    headless->GiveSelectionToAnotherProgram(SelectionKind::Clipboard, "222", kSelectionWaitLimitMs - 1);
    headless->InjectKey(VK_CONTROL, true);
    headless->InjectKey('V', true, L"\x16");
    // The resize is queued between the paste's key-down and key-up, so it arrives while the paste
    // waits; it goes to the parent's native window found through WindowTree.
    headless->InjectResize(fln::user::WindowTree::Instance().Find(parent)->native, larger);
    headless->InjectKey('V', false);
    headless->InjectKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(TextOf(edit), L"5222");
    ASSERT_TRUE(shownWhenTheTextCame.has_value()) << "the text never came";
    EXPECT_EQ(*shownWhenTheTextCame, background) << "the added area was not painted during the wait";
    GetWindowRect(parent, &bounds);
    // After the wait the parent has the size the resize asked for.
    EXPECT_TRUE(EqualRect(&bounds, &larger));
}

// With "12", the caret at 2 and a limit of 4, pasting "345" inserts only "34" to give "1234".
// EN_MAXTEXT comes before EN_UPDATE and EN_CHANGE, since the text still changed.
TEST_F(Edit, TheLimitHoldsForUserAndReplaceSelButNotSetText)
{
    HWND edit = MakeEdit(kSingleLine, L"12");
    SendMessageW(edit, EM_SETLIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 2, 2);
    ClipboardHolds(L"345");
    MessageLog::Instance().entries.clear();
    Press('V', kControl, L"\x16");
    EXPECT_EQ(TextOf(edit), L"1234");
    EXPECT_EQ(Notifications(edit), (std::vector<WORD> { EN_MAXTEXT, EN_UPDATE, EN_CHANGE }));
    // At the limit EM_REPLACESEL inserts nothing, even though it is not typed input.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"x"));
    EXPECT_EQ(TextOf(edit), L"1234");
    // SetWindowTextW is not bound by the limit, so the text now runs past 4 characters.
    SetWindowTextW(edit, L"longer than four");
    EXPECT_EQ(TextOf(edit), L"longer than four");
    // A limit of 0 reads back as 0x7FFFFFFE rather than 0.
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

// Without ES_AUTOHSCROLL a single-line edit takes no more than its width shows, and without
// ES_AUTOVSCROLL a multi-line edit no more lines than its height shows.
TEST_F(Edit, WithoutAutoScrollTheViewIsTheLimit)
{
    // The 40 by 40 edit has no auto-scroll style; in the multi-line case each "\r" is typed as a
    // line break, so 8 lines are offered.
    struct Case {
        const char* name;
        DWORD style;
        std::wstring typed;
    } cases[] = {
        { "one line", WS_CHILD | WS_VISIBLE, L"1234567890123456" },
        { "many lines", WS_CHILD | WS_VISIBLE | ES_MULTILINE, L"1\r2\r3\r4\r5\r6\r7\r8" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(c.style, L"", { 10, 10, 50, 50 });
        SetFocus(edit);
        MessageLog::Instance().entries.clear();
        // Typing stops taking input once the view is full, so the text ends longer than 2
        // characters but shorter than what was typed, and EN_MAXTEXT is the last notification.
        Type(c.typed);
        std::wstring text = TextOf(edit);
        EXPECT_GT(text.size(), 2u);
        EXPECT_LT(text.size(), c.typed.size());
        EXPECT_EQ(Notifications(edit).back(), EN_MAXTEXT);
        RECT format;
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        // The position after the last character must still be inside the format rectangle, so the
        // text never ran past what shows.
        POINT end = CharPoint(edit, static_cast<int>(text.size()));
        EXPECT_LT(end.x, format.right);
        EXPECT_LT(end.y, format.bottom); // the last line starts inside
        EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0); // nothing scrolled
        DestroyWindow(parent);
    }
}

// Replacing "abc" with "xyz" (undoable, as wParam is TRUE) marks the edit modified; EM_UNDO brings
// back "abc" with the replaced range selected, and a second undo swaps back to "xyz", so one undo
// step swaps the last change both ways.
TEST_F(Edit, UndoMessagesSwapTheLastChange)
{
    HWND edit = MakeEdit(kSingleLine, L"abc");
    SendMessageW(edit, EM_SETSEL, 0, 3);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"xyz"));
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(TextOf(edit), L"abc");
    EXPECT_EQ(SelectionOf(edit), std::make_pair(0, 3));
    SendMessageW(edit, WM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(edit), L"xyz");
    // After the undo buffer is emptied, EM_REPLACESEL with FALSE records no undo either, so
    // EM_CANUNDO stays false.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"!"));
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

// Null pointers, out-of-range indexes and a control too small to show a character get the
// documented answers and change nothing.
TEST_F(Edit, BadArgumentsAreAnsweredSafely)
{
    // Each case sends one message to a multi-line edit holding "12345\r\nsecond!" (14 characters,
    // lines starting at 0 and 7) with 1 to 2 selected, and checks its answer and that the text did
    // not change.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    } cases[] = {
        { "EM_GETLINE without a buffer", EM_GETLINE, 0, 0, 0 },
        { "EM_GETLINE past the last line", EM_GETLINE, 99, 0, 0 },
        { "EM_GETSEL without pointers", EM_GETSEL, 0, 0, MAKELRESULT(1, 2) },
        { "EM_LINEINDEX past the last line", EM_LINEINDEX, 5, 0, -1 },
        { "EM_LINELENGTH past the end", EM_LINELENGTH, 999, 0, 7 },
        { "EM_LINEFROMCHAR past the end", EM_LINEFROMCHAR, 999, 0, 1 },
        { "EM_POSFROMCHAR before the start", EM_POSFROMCHAR, static_cast<WPARAM>(-3), 0, -1 },
        { "EM_REPLACESEL without text", EM_REPLACESEL, TRUE, 0, 0 },
        { "EM_GETRECT without a rectangle", EM_GETRECT, 0, 0, 0 },
        { "WM_GETTEXT into no room", WM_GETTEXT, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(kMultiLine, L"12345\r\nsecond!", { 10, 10, 200, 80 });
        SendMessageW(edit, EM_SETSEL, 1, 2);
        EXPECT_EQ(SendMessageW(edit, c.message, c.wParam, c.lParam), c.expected);
        EXPECT_EQ(TextOf(edit), L"12345\r\nsecond!");
        DestroyWindow(parent);
    }
    // An edit with no room for a character still takes text, one character a line.
    HWND tiny = MakeEdit(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, L"", { 10, 10, 12, 12 });
    SetFocus(tiny);
    Type(L"abc");
    EXPECT_EQ(TextOf(tiny), L"abc");
    EXPECT_EQ(SendMessageW(tiny, EM_GETLINECOUNT, 0, 0), 3);
    DestroyWindow(parent);

    HWND edit = MakeEdit(kSingleLine, L"abc");
    // Margins of 500 on each side of a 150-wide edit leave no width at all, and EM_SETRECT with no
    // rectangle goes back to that margin-based area.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(500, 500));
    SendMessageW(edit, EM_SETRECT, 0, 0); // back to the client area less the margins
    // A null text empties the field; typing into the zero-width area must still work.
    SetWindowTextW(edit, nullptr);
    EXPECT_EQ(TextOf(edit), L"");
    SetFocus(edit);
    Type(L"xy");
    EXPECT_EQ(TextOf(edit), L"xy");
}

// Every case starts from a caret at 4. Reversed ends come back ordered, 0 to -1 selects all 5
// characters, an end past the text clamps to 5, and a start of -1 drops the selection and leaves
// the caret at 4.
TEST_F(Edit, SetSelTakesItsSpecialValues)
{
    struct Case {
        int start, end;
        std::pair<int, int> selection;
    } cases[] = { { 1, 3, { 1, 3 } }, { 3, 1, { 1, 3 } }, { 0, -1, { 0, 5 } }, { 2, 99, { 2, 5 } }, { -1, 0, { 4, 4 } } };
    HWND edit = MakeEdit(kSingleLine, L"abcde");
    for (const Case& c : cases) {
        SendMessageW(edit, EM_SETSEL, 4, 4);
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(SelectionOf(edit), c.selection) << c.start << ", " << c.end;
    }
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_SETSEL, 1, 2);
    // Besides filling the two DWORDs, EM_GETSEL also returns start and end packed into one result.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)), MAKELRESULT(1, 2));
}

// With "first\r\nsecond line\r\n\r\nlast", each line starts after the previous one plus 2 for
// "\r\n": 0, 5 + 2 = 7, 7 + 11 + 2 = 20 and 20 + 0 + 2 = 22, and the empty third line still
// counts, giving 4 lines.
TEST_F(Edit, MultiLineMessages)
{
    HWND edit = MakeEdit(kMultiLine, L"first\r\nsecond line\r\n\r\nlast", { 10, 10, 200, 80 });
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4);
    struct Case {
        int line, index, length;
        const wchar_t* text;
    } cases[] = { { 0, 0, 5, L"first" }, { 1, 7, 11, L"second line" }, { 2, 20, 0, L"" }, { 3, 22, 4, L"last" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(c.line), 0), c.index);
        EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(c.index), 0), c.length);
        EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(c.index), 0), c.line);
        wchar_t buffer[32] {};
        // EM_GETLINE reads the buffer's size in characters from its first WORD, so the size is
        // written there before the call and the text then overwrites it.
        WORD size = 32;
        std::memcpy(buffer, &size, sizeof size);
        EXPECT_EQ(SendMessageW(edit, EM_GETLINE, static_cast<WPARAM>(c.line), reinterpret_cast<LPARAM>(buffer)), c.length);
        // The copied line has no terminating null, so exactly the returned count is compared.
        EXPECT_EQ(std::wstring(buffer, static_cast<size_t>(c.length)), c.text);
    }
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 4, 0), -1);
    SendMessageW(edit, EM_SETSEL, 9, 9);
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 7);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    SendMessageW(edit, EM_SETSEL, 2, 9); // "rst" and "se" selected: "fi" and "cond line" are not
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 2 + 9);
    // A short buffer gets the start of the line.
    wchar_t buffer[8] {};
    WORD size = 3;
    std::memcpy(buffer, &size, sizeof size);
    // A size of 3 gets the first 3 characters of "second line", and the return value is that 3.
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::wstring(buffer, 3), L"sec");
}

TEST_F(Edit, MultiLineWrapsWordsAtTheRightEdge)
{
    HWND edit = MakeEdit(WS_CHILD | WS_VISIBLE | ES_MULTILINE, L"alpha beta gamma delta", { 10, 10, 80, 120 });
    int lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 1);
    RECT format;
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    for (int line = 0; line < lines; ++line) {
        int start = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
        EXPECT_EQ(CharPoint(edit, start).x, format.left) << line;
        if (line > 0) {
            EXPECT_EQ(TextOf(edit)[static_cast<size_t>(start) - 1], L' ') << "a word was cut at line " << line;
        }
    }
}

TEST_F(Edit, PositionsAndCharactersRoundTrip)
{
    HWND edit = MakeEdit(kMultiLine, L"12+34\r\nsin(x)", { 10, 10, 200, 80 });
    for (int position : { 0, 2, 5, 7, 10, 13 }) {
        POINT point = CharPoint(edit, position);
        LRESULT found = SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y + 2)));
        EXPECT_EQ(LOWORD(found), position);
        EXPECT_EQ(HIWORD(found), position < 7 ? 0 : 1);
    }
    EXPECT_GT(CharPoint(edit, 7).y, CharPoint(edit, 0).y);
    // 14 is past the 13-character text, so there is no position and the answer is -1.
    EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, 14, 0), -1);
}

// The font gives equal, non-zero margins on both sides; explicit 7 and 9 move the format rectangle
// and the first character with them.
TEST_F(Edit, MarginsAndTheFormatRectangle)
{
    HWND edit = MakeEdit(kSingleLine, L"abc");
    LRESULT fontMargins = SendMessageW(edit, EM_GETMARGINS, 0, 0);
    EXPECT_GT(LOWORD(fontMargins), 0);
    EXPECT_EQ(LOWORD(fontMargins), HIWORD(fontMargins));
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(7, 9));
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELRESULT(7, 9));
    RECT client, format;
    GetClientRect(edit, &client);
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.left, 7);
    EXPECT_EQ(format.right, client.right - 9);
    EXPECT_EQ(CharPoint(edit, 0).x, 7);
    // EC_USEFONTINFO on the left only restores the font's margin there and keeps the right at 9.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(EC_USEFONTINFO, 0));
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELRESULT(LOWORD(fontMargins), 9));
    RECT wanted { 20, 2, 100, 18 };
    // An explicit format rectangle replaces the margin-based one, and the first character moves to
    // its top-left corner, (20, 2).
    SendMessageW(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&wanted));
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_TRUE(EqualRect(&format, &wanted));
    EXPECT_EQ(CharPoint(edit, 0).x, 20);
    EXPECT_EQ(CharPoint(edit, 0).y, 2);
}

// -1 stands for centred and -2 for right-aligned. With no extended style the edit has no border,
// so the client area is the full 100 pixels, and zero margins let the text touch either edge.
TEST_F(Edit, AlignmentPlacesTheText)
{
    struct Case {
        DWORD style;
        int expectedLeft; // -1: centred
    } cases[] = { { ES_LEFT, 0 }, { ES_CENTER, -1 }, { ES_RIGHT, -2 } };
    for (const Case& c : cases) {
        HWND edit = MakeEdit(WS_CHILD | WS_VISIBLE | ES_MULTILINE | c.style, L"12", { 10, 10, 110, 40 }, 0);
        SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        // The distance from character 0 to position 2 is the width of "12".
        int left = CharPoint(edit, 0).x, right = CharPoint(edit, 2).x;
        int width = right - left;
        // Right-aligned text ends at 99, the last pixel column; centred text starts at (100 -
        // width) / 2, give or take a pixel for rounding.
        if (c.expectedLeft == 0)
            EXPECT_EQ(left, 0);
        else if (c.expectedLeft == -1)
            EXPECT_NEAR(left, (100 - width) / 2, 1);
        else
            EXPECT_EQ(right, 99);
        DestroyWindow(parent);
    }
}

// In "sqrt(2) + pi", a click just right of character 2's left edge focuses the edit and puts the
// caret, both logically and on screen, at 2.
TEST_F(Edit, TheMouseSelects)
{
    HWND edit = MakeEdit(kSingleLine, L"sqrt(2) + pi");
    POINT p2 = CharPoint(edit, 2), p9 = CharPoint(edit, 9);
    Click(ScreenPoint(edit, p2.x + 1, 5));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SelectionOf(edit), std::make_pair(2, 2));
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, p2.x);

    // A second left press within the double-click time would count as a double click, so the clock
    // moves on first.
    headless->Advance(1000); // not a double click
    // Dragging from character 2 to 9 selects "rt(2) +", publishes it as the primary selection, and
    // releases capture on the button-up.
    Drag(edit, { p2.x + 1, 5 }, { p9.x + 1, 5 });
    EXPECT_EQ(SelectionOf(edit), std::make_pair(2, 9));
    EXPECT_EQ(headless->PrimarySelectionText(), std::string("rt(2) +"));
    EXPECT_EQ(GetCapture(), nullptr);

    // Shift+click moves the far end, the anchor stays.
    headless->InjectKey(VK_SHIFT, true);
    // The shift-click lands on character 5, so the far end moves from 9 to 5 and the anchor stays
    // at 2.
    Click(ScreenPoint(edit, CharPoint(edit, 5).x + 1, 5));
    headless->InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(SelectionOf(edit), std::make_pair(2, 5));

    // A double click takes the word and the blank after it.
    headless->Advance(1000);
    POINT word = ScreenPoint(edit, CharPoint(edit, 1).x + 1, 5);
    // Two clicks at the same place with no time between make a double click; position 8 is the
    // '+', so the selection ends just past the blank that follows ")".
    Click(word);
    Click(word);
    EXPECT_EQ(SelectionOf(edit), std::make_pair(0, 8));
}

// Each row "row NN" is 6 characters plus "\r\n", 8 in all, so the last of the 20 rows starts at 19
// * 8 = 152. The single-line text is 40 characters long, so its end is 40.
TEST_F(Edit, DraggingPastTheEdgeScrollsOnTheTimer)
{
    std::wstring rows;
    for (int row = 0; row < 20; ++row)
        rows += (row ? L"\r\nrow " : L"row ") + std::to_wstring(10 + row);
    struct Case {
        const char* name;
        DWORD style;
        std::wstring text;
        bool below; // the pointer leaves below the text, not to its right
        int expectedEnd;
    } cases[] = {
        { "to the right", kSingleLine, L"1234567890123456789012345678901234567890", false, 40 },
        { "below", kMultiLine, rows, true, 19 * 8 }, // the start of the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 70 by 50 edit shows only part of either text, so the drag must scroll to reach the
        // end.
        HWND edit = MakeEdit(c.style, c.text.c_str(), { 10, 10, 80, 60 });
        RECT client;
        GetClientRect(edit, &client);
        POINT start = CharPoint(edit, 0);
        // The pointer leaves 20 pixels past the client area, below for multi-line and to the right
        // for single-line.
        POINT outside = c.below ? POINT { start.x, client.bottom + 20 } : POINT { client.right + 20, start.y + 5 };
        headless->InjectMouseMove(ScreenPoint(edit, start.x, start.y + 5));
        headless->InjectButton(1, true, ScreenPoint(edit, start.x, start.y + 5));
        headless->InjectMouseMove(ScreenPoint(edit, outside.x, outside.y));
        Pump();
        // Before any timer tick the selection reaches only the visible text and nothing has
        // scrolled.
        EXPECT_GT(SelectionOf(edit).second, 0); // as far as the text shows
        EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        // Forty ticks of 100 milliseconds give the edit's scroll timer enough time to reach the
        // end of either text.
        for (int tick = 0; tick < 40; ++tick) {
            headless->Advance(100);
            Pump();
        }
        EXPECT_EQ(SelectionOf(edit), std::make_pair(0, c.expectedEnd)); // scrolled to the end
        int scrolled = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
        EXPECT_GT(scrolled, 0);
        headless->InjectButton(1, false, ScreenPoint(edit, outside.x, outside.y));
        Pump();
        EXPECT_EQ(GetCapture(), nullptr);
        // Scrolls back to the top by message; if the timer still ran, the next second of ticks
        // would scroll again and the check below would fail.
        SendMessageW(edit, c.below ? WM_VSCROLL : WM_HSCROLL, SB_TOP, 0);
        headless->Advance(1000);
        Pump();
        EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0); // the timer stopped with the button
        DestroyWindow(parent);
    }
}

// A click with button 2 inserts the primary selection at the click point, character 2, so "1+3"
// becomes "1+2*π+3", and it also focuses the edit.
TEST_F(Edit, MiddleClickPastesThePrimarySelection)
{
    HWND edit = MakeEdit(kSingleLine, L"1+3");
    headless->SetPrimarySelectionText("2*\xCF\x80+"); // from another program: "2*π+"
    Click(ScreenPoint(edit, CharPoint(edit, 2).x + 1, 5), 2);
    EXPECT_EQ(TextOf(edit), L"1+2*\u03c0+3");
    EXPECT_EQ(GetFocus(), edit);

    // No control ID is given, so this edit's notifications carry 0; being read-only, it ignores
    // the button-2 paste.
    HWND readOnly = CreateWindowExW(0, L"Edit", L"fixed", kSingleLine | ES_READONLY, 10, 50, 100, 20, parent, nullptr, nullptr, nullptr);
    Click(ScreenPoint(readOnly, 3, 5), 2);
    EXPECT_EQ(TextOf(readOnly), L"fixed");

    // Keyboard selection publishes too, but never a password.
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, 0);
    // Shift+End from 0 selects the whole field and publishes it as UTF-8, the same encoding the
    // primary selection text used above.
    Press(VK_END, kShift);
    EXPECT_EQ(headless->PrimarySelectionText(), std::string("1+2*\xCF\x80+3"));
    HWND password = CreateWindowExW(0, L"Edit", L"secret", kSingleLine | ES_PASSWORD, 10, 80, 100, 20, parent, nullptr, nullptr, nullptr);
    SetFocus(password);
    Press('A', kControl, L"\x01");
    // Select-all does select the password text, but the primary selection still holds the earlier
    // text.
    EXPECT_EQ(SelectionOf(password), std::make_pair(0, 6));
    EXPECT_EQ(headless->PrimarySelectionText(), std::string("1+2*\xCF\x80+3"));
}

TEST_F(Edit, TheContextMenuActsOnTheSelection)
{
    // Items: Undo, -, Cut, Copy, Paste, Delete, -, Select All; Down walks them from the top.
    struct Case {
        // Counting down from the top skips separators, so 1 reaches Undo, 2 Cut, 4 Paste, 5 Delete
        // and 6 Select All.
        const char* name;
        DWORD style;
        int downs;
        const wchar_t* expectedText;
        std::pair<int, int> expectedSelection;
        bool fromKeyboard = false;
    } cases[] = {
        { "undo", kSingleLine, 1, L"1+", { 2, 2 } },
        { "cut", kSingleLine, 2, L"1+", { 2, 2 } },
        { "paste", kSingleLine, 4, L"1+pasted", { 8, 8 } },
        { "delete", kSingleLine, 5, L"1+", { 2, 2 } },
        { "select all", kSingleLine, 6, L"1+23", { 0, 4 } },
        { "cut is grey when read-only", kSingleLine | ES_READONLY, 2, L"1+23", { 2, 4 } },
        { "the menu key", kSingleLine, 6, L"1+23", { 0, 4 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "23" goes in through an undoable EM_REPLACESEL and is then selected, so Undo and Cut
        // both leave "1+" and Paste replaces "23" with "pasted", leaving the caret at 8.
        HWND edit = MakeEdit(c.style, L"1+");
        SendMessageW(edit, EM_SETSEL, 2, 2);
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"23"));
        SendMessageW(edit, EM_SETSEL, 2, 4);
        ClipboardHolds(L"pasted");
        // The menu gets the downs, then Return to choose, then Escape, which closes the menu if
        // the chosen item was grey and left it open.
        std::vector<unsigned> keys(static_cast<size_t>(c.downs), VK_DOWN);
        keys.push_back(VK_RETURN);
        keys.push_back(VK_ESCAPE); // a grey item leaves the menu open
        size_t next = 0;
        // Runs whenever the menu's modal loop waits for input, giving it one key press and release
        // each time until the keys run out.
        SetModalLoopHook([&](HWND) {
            if (next < keys.size()) {
                headless->InjectKey(keys[next], true);
                headless->InjectKey(keys[next++], false);
            }
        });
        if (c.fromKeyboard) {
            SetFocus(edit);
            Press(VK_APPS);
        } else {
            // Button 3 at (5, 5) opens the menu from the mouse; the keyboard case uses the menu
            // key instead.
            Click(ScreenPoint(edit, 5, 5), 3);
        }
        SetModalLoopHook({});
        // At least the downs and Return reached the menu, which proves it opened.
        EXPECT_GT(next, keys.size() - 2); // the menu was there to take the keys
        // Focus returns to the edit once the menu closes.
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(TextOf(edit), c.expectedText);
        EXPECT_EQ(SelectionOf(edit), c.expectedSelection);
        DestroyWindow(parent);
    }
}

// Each of the 20 lines ends with "\r\n", so there is a 21st, empty line and the vertical range
// runs 0 to 20.
TEST_F(Edit, ScrollBarsAndScrollMessages)
{
    std::wstring text;
    for (int line = 0; line < 20; ++line)
        text += L"line " + std::to_wstring(line) + L"\r\n";
    HWND edit = MakeEdit(kMultiLine, text.c_str(), { 10, 10, 200, 90 });
    SCROLLINFO info { sizeof info, SIF_ALL };
    GetScrollInfo(edit, SB_VERT, &info);
    EXPECT_EQ(info.nMax, 20);
    int visible = static_cast<int>(info.nPage);
    EXPECT_GT(visible, 2);
    EXPECT_EQ(info.nPos, 0);

    MessageLog::Instance().entries.clear();
    // One line down scrolls by one and tells the parent with EN_VSCROLL alone.
    SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(Notifications(edit), std::vector<WORD> { EN_VSCROLL });
    GetScrollInfo(edit, SB_VERT, &info);
    EXPECT_EQ(info.nPos, 1);
    SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
    // At the bottom the last `visible` lines of the 21 show, so the first visible line is 21 -
    // visible.
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 21 - visible);
    EXPECT_TRUE(SendMessageW(edit, EM_LINESCROLL, 0, -100));
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // EM_SCROLL returns the count of lines it scrolled in the low word and TRUE in the high word.
    EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_LINEDOWN, 0), MAKELRESULT(1, TRUE));

    // The caret brought into view, by message and by keys.
    SendMessageW(edit, EM_SETSEL, 100, 100);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1); // EM_SETSEL alone does not scroll
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    int caretLine = static_cast<int>(SendMessageW(edit, EM_LINEFROMCHAR, 100, 0));
    // EM_SCROLLCARET brings the caret's line in at the bottom of the view.
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), caretLine - visible + 1);
    SetFocus(edit);
    Press(VK_HOME, kControl);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Ctrl+Home puts the caret at 0, so Page Down moves it down one page, to line `visible`.
    Press(VK_NEXT);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), visible);

    MessageLog::Instance().entries.clear();
    // A wheel step downward (negative delta) scrolls the view and reports EN_VSCROLL as well.
    SendMessageW(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(Notifications(edit), std::vector<WORD> { EN_VSCROLL });

    // Without ES_AUTOHSCROLL or ES_AUTOVSCROLL, text that fits no line still goes in at creation;
    // the horizontal scroll bar lets WM_HSCROLL move the view.
    HWND wide = CreateWindowExW(0, L"Edit", (text + L"a very long line that does not fit").c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_HSCROLL,
        10, 100, 100, 60, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), nullptr, nullptr);
    MessageLog::Instance().entries.clear();
    int before = CharPoint(wide, 0).x;
    SendMessageW(wide, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(Notifications(wide), std::vector<WORD> { EN_HSCROLL });
    // Scrolling right moves character 0 left of where it was.
    EXPECT_LT(CharPoint(wide, 0).x, before);

    HWND single = CreateWindowExW(0, L"Edit", L"x", kSingleLine, 10, 100, 100, 20, parent, nullptr, nullptr, nullptr);
    // A single-line edit does not scroll vertically, so EM_LINESCROLL fails.
    EXPECT_FALSE(SendMessageW(single, EM_LINESCROLL, 0, 1));
}

// The expected codes are compared as whole values, so one flag too many or too few fails. Return
// in a multi-line edit gives the larger code only with ES_WANTRETURN, while Tab and Escape give
// the smaller one.
TEST_F(Edit, DialogCodes)
{
    struct Case {
        DWORD style;
        UINT key;
        LRESULT expected;
    } cases[] = {
        { kSingleLine, VK_RETURN, 0x89 },
        { kMultiLine, 'A', 0x8D },
        { kMultiLine, VK_RETURN, 0x89 },
        { kMultiLine | ES_WANTRETURN, VK_RETURN, 0x8D },
        { kMultiLine | ES_WANTRETURN, VK_TAB, 0x89 },
        { kMultiLine, VK_ESCAPE, 0x89 },
    };
    for (const Case& c : cases) {
        HWND edit = MakeEdit(c.style);
        // The MSG carries the key as a dialog manager would pass it along with WM_GETDLGCODE.
        MSG message { edit, WM_KEYDOWN, c.key, 0, 0, {} };
        EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, c.key, reinterpret_cast<LPARAM>(&message)), c.expected) << std::hex << c.style << " key " << c.key;
        DestroyWindow(parent);
    }
}

// EM_SETREADONLY switches the ES_READONLY style both ways, and while it is set typed characters
// are dropped.
TEST_F(Edit, ReadOnlyAndPasswordByMessage)
{
    HWND edit = MakeEdit(kSingleLine, L"iii");
    EXPECT_TRUE(SendMessageW(edit, EM_SETREADONLY, TRUE, 0));
    EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
    SetFocus(edit);
    Type(L"x");
    EXPECT_EQ(TextOf(edit), L"iii");
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);

    EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0);
    // Position 3 is the end of "iii" as drawn, which the password character changes without
    // changing the text.
    int plainEnd = CharPoint(edit, 3).x;
    // A password character sets ES_PASSWORD, and 0 clears it, bringing the plain drawing back.
    SendMessageW(edit, EM_SETPASSWORDCHAR, L'#', 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'#');
    EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(TextOf(edit), L"iii"); // the text itself stays
    int hiddenEnd = CharPoint(edit, 3).x;
    SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(CharPoint(edit, 3).x, plainEnd);
    EXPECT_GT(hiddenEnd, plainEnd); // '#' is wider than 'i'
}

// ---- the look

class EditLook : public Edit {
protected:
    // The window pixels of the edit, from its parent's surface.
    COLORREF WindowPixel(HWND edit, int x, int y)
    {
        // Window coordinates count from the edit's outer corner, border included; mapping through
        // the parent reads what the parent's surface shows there, which draws the border too.
        RECT r;
        GetWindowRect(edit, &r);
        POINT p { r.left + x, r.top + y };
        ScreenToClient(parent, &p);
        return PixelAt(parent, p.x, p.y);
    }

    // Counts a pixel as dark when it differs from the background and its red, green and blue add
    // up to less than 3 * 128 = 384.
    bool HasDarkPixels(HWND edit, RECT area, COLORREF background)
    {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                COLORREF c = PixelAt(edit, x, y);
                if (c != background && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128)
                    return true;
            }
        }
        return false;
    }

    // Compares the edit's whole window with a PNG in tests/data, pixel for pixel.
    void ExpectLooksLike(HWND edit, const char* name)
    {
        // Images come from the test data directory set at build time.
        std::string path = std::string(FLN_TEST_DATA_DIR) + "/" + name;
        cairo_surface_t* expected = cairo_image_surface_create_from_png(path.c_str());
        // Stops the test if the image did not load, so a missing file is not read as a blank
        // picture.
        ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << path;
        RECT r;
        GetWindowRect(edit, &r);
        int width = cairo_image_surface_get_width(expected), height = cairo_image_surface_get_height(expected);
        // The image must match the edit's whole window size, border included, before any pixel is
        // compared.
        ASSERT_EQ(width, r.right - r.left);
        ASSERT_EQ(height, r.bottom - r.top);
        auto* data = cairo_image_surface_get_data(expected);
        int stride = cairo_image_surface_get_stride(expected);
        int mismatches = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows are `stride` bytes apart, which can be more than width * 4, so each row
                // starts from its own offset.
                uint32_t pixel = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
                // Each 32-bit pixel holds red in bits 16 to 23, green in bits 8 to 15 and blue in
                // bits 0 to 7, which RGB repacks as a COLORREF.
                COLORREF want = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
                // Every mismatch is counted, but only the first 5 are reported, so one bad image
                // does not flood the output.
                if (WindowPixel(edit, x, y) != want && ++mismatches <= 5)
                    ADD_FAILURE() << name << " differs at " << x << "," << y;
            }
        }
        cairo_surface_destroy(expected);
    }
};

TEST_F(EditLook, SunkenEdgeOnTheWindowColour)
{
    // A 30 by 20 empty edit, compared whole against its reference image.
    HWND edit = MakeEdit(kSingleLine, L"", { 10, 10, 40, 30 });
    ExpectLooksLike(edit, "edit_sunken.png");
}

// Read-only and disabled edits fill with the face colour and ask the parent through
// WM_CTLCOLORSTATIC, while a normal edit uses the window colour and WM_CTLCOLOREDIT; only the
// disabled edit draws grey text.
TEST_F(EditLook, DisabledAndReadOnlyShowTheFaceColour)
{
    struct Case {
        const char* name;
        DWORD style;
        bool enabled;
        COLORREF background;
        bool greyText;
    } cases[] = {
        { "normal", kSingleLine, true, GetSysColor(COLOR_WINDOW), false },
        { "read-only", kSingleLine | ES_READONLY, true, GetSysColor(COLOR_3DFACE), false },
        { "disabled", kSingleLine, false, GetSysColor(COLOR_3DFACE), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = MakeEdit(c.style, L"WWW");
        EnableWindow(edit, c.enabled);
        Pump();
        RECT client;
        GetClientRect(edit, &client);
        // Two pixels in from the bottom-right corner lies past the text, so it shows the plain
        // background.
        EXPECT_EQ(PixelAt(edit, client.right - 2, client.bottom - 2), c.background);
        // The first 13 rows from the left edge to the end of "WWW" cover the glyphs.
        RECT text { 0, 0, CharPoint(edit, 3).x, 13 };
        // Black text has dark pixels; grey text has ink, none of it darker than the grey.
        EXPECT_EQ(HasDarkPixels(edit, text, c.background), !c.greyText);
        // Grey text has no dark pixels, so this loop checks that some text was drawn at all.
        bool ink = false;
        for (int x = text.left; x < text.right && !ink; ++x)
            for (int y = text.top; y < text.bottom && !ink; ++y)
                ink = PixelAt(edit, x, y) != c.background;
        EXPECT_TRUE(ink);
        // & binds tighter than ||, so this reads as read-only or disabled.
        const UINT colourMessage = c.style & ES_READONLY || !c.enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        EXPECT_GT(MessageLog::Instance().Count(parent, colourMessage), 0);
        DestroyWindow(parent);
    }
}

TEST_F(EditLook, TheParentsBrushColoursTheBackground)
{
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // Answers WM_CTLCOLOREDIT with the yellow brush and blue text, and lets every other message
    // take its usual course.
    MessageLog::Instance().answer = [yellow](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_CTLCOLOREDIT)
            return std::nullopt;
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        return reinterpret_cast<LRESULT>(yellow);
    };
    HWND edit = MakeEdit(kSingleLine, L"WWW");
    InvalidateRect(edit, nullptr, TRUE);
    Pump();
    // x = 100 lies past "WWW", so it shows only the brush.
    EXPECT_EQ(PixelAt(edit, 100, 10), RGB(255, 255, 0));
    bool blue = false;
    for (int x = 0; x < CharPoint(edit, 3).x && !blue; ++x)
        for (int y = 0; y < 13 && !blue; ++y)
            blue = GetBValue(PixelAt(edit, x, y)) > 128 && GetRValue(PixelAt(edit, x, y)) < 128;
    EXPECT_TRUE(blue);
    // The hook is removed before the window is destroyed and before the brush it hands out is
    // deleted.
    MessageLog::Instance().answer = {};
    DestroyWindow(parent);
    DeleteObject(yellow);
}

// A selection shows while the edit has focus, and without focus only with ES_NOHIDESEL.
TEST_F(EditLook, SelectionShowsWhileFocusedOrWithNoHideSel)
{
    struct Case {
        DWORD style;
        bool focused;
        bool highlighted;
    } cases[] = { { kSingleLine, true, true }, { kSingleLine, false, false }, { kSingleLine | ES_NOHIDESEL, false, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "focused " << c.focused << " style " << std::hex << c.style);
        HWND edit = MakeEdit(c.style, L"1234");
        if (c.focused)
            SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 1, 3);
        Pump();
        // The column halfway between characters 1 and 3 runs through the selected "23".
        int x = (CharPoint(edit, 1).x + CharPoint(edit, 3).x) / 2;
        // Count highlight pixels down the middle of the selection: the background shows between glyphs.
        int highlight = 0;
        for (int y = 0; y < 13; ++y)
            highlight += PixelAt(edit, x, y) == GetSysColor(COLOR_HIGHLIGHT);
        EXPECT_EQ(highlight > 0, c.highlighted);
        // Character 0's left edge at row 12 is outside the selection, so it must never show the
        // highlight colour.
        EXPECT_NE(PixelAt(edit, CharPoint(edit, 0).x, 12), GetSysColor(COLOR_HIGHLIGHT)); // outside the selection
        DestroyWindow(parent);
    }
}

// Widening the selection from 2 to 4 into 2 to 6 invalidates just the newly selected characters 4
// to 6, one row of text 13 pixels tall, plus one pixel on the right.
TEST_F(EditLook, ASelectionChangeRepaintsOnlyWhatChanged)
{
    HWND edit = MakeEdit(kSingleLine, L"12345678");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 2, 4);
    Pump();
    // GetUpdateRect is read before any Pump, so the area is what this EM_SETSEL alone invalidated.
    SendMessageW(edit, EM_SETSEL, 2, 6);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(edit, &update, FALSE));
    EXPECT_EQ(update.left, CharPoint(edit, 4).x);
    EXPECT_EQ(update.right, CharPoint(edit, 6).x + 1);
    EXPECT_EQ(update.bottom - update.top, 13);
    Pump();
    // Moving the caret alone repaints nothing: the caret is the system's.
    SendMessageW(edit, EM_SETSEL, 3, 3);
    Pump();
    // With no selection before or after, moving the caret leaves no area to repaint.
    SendMessageW(edit, EM_SETSEL, 5, 5);
    EXPECT_FALSE(GetUpdateRect(edit, &update, FALSE));
}

} // namespace
