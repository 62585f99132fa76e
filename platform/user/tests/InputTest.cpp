/*
 * Drives keyboard, mouse, wheel and focus input into windows through the fixture's headless
 * display and checks the outcome. The outcome is judged both by the messages that the MessageLog
 * singleton recorded and by state queries such as GetFocus, GetActiveWindow, GetCapture,
 * GetKeyState and GetCursor. The log is shared by every test and keeps growing, so a test either
 * clears its entries just before the step it judges or counts messages for one particular window.
 * Events injected through headless are followed by Pump before their effects are checked. Direct
 * calls such as SetFocus and SetCapture have their notifications in the log as soon as they
 * return.
 */
#include "UserTestSupport.h"

namespace {

using Input = UserTest;

TEST_F(Input, FocusMessagesNameTheOtherWindow)
{
    HWND window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = Child(window, { 0, 0, 10, 10 }, 1);
    HWND b = Child(window, { 20, 0, 30, 10 }, 2);
    SetFocus(a);
    auto& log = MessageLog::Instance();
    // Clearing the log drops the messages from focusing a, so only the two notifications of the
    // move from a to b remain.
    log.entries.clear();
    // SetFocus returns the window that held the focus before. The loser, a, gets WM_KILLFOCUS
    // naming b in wParam first, and then b gets WM_SETFOCUS naming a.
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].window, a);
    EXPECT_EQ(log.entries[0].message, WM_KILLFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(log.entries[0].wParam), b);
    EXPECT_EQ(log.entries[1].window, b);
    EXPECT_EQ(log.entries[1].message, WM_SETFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(log.entries[1].wParam), a);
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr); // a disabled window loses the focus
    // With the focus already emptied by disabling b, this call returns nullptr.
    EXPECT_EQ(SetFocus(b), nullptr);
}

TEST_F(Input, ActivationMovesBetweenTopLevelWindows)
{
    HWND first = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND second = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 500, 100, 700, 300 });
    // The later of the two visible top-level windows ends up active.
    EXPECT_EQ(GetActiveWindow(), second);
    auto& log = MessageLog::Instance();
    log.entries.clear();
    // Clicking first activates it and focuses it. second hears WM_ACTIVATE with WA_INACTIVE in the
    // low word of wParam and the new active window in lParam, and first is asked exactly once
    // through WM_MOUSEACTIVATE.
    Click(ScreenPoint(first, 10, 10));
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    auto deactivate = std::find_if(log.entries.begin(), log.entries.end(), [&](auto& m) { return m.window == second && m.message == WM_ACTIVATE; });
    ASSERT_NE(deactivate, log.entries.end());
    EXPECT_EQ(LOWORD(deactivate->wParam), WA_INACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(deactivate->lParam), first);
    EXPECT_EQ(log.Count(first, WM_MOUSEACTIVATE), 1);
    // A window that does not take activation leaves it where it is.
    HWND tip = TopLevel(WS_POPUP | WS_VISIBLE, { 800, 100, 850, 150 }, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    // The point 820,120 lies inside tip's rectangle of 800..850 by 100..150, so tip still gets the
    // press while first stays active.
    Click({ 820, 120 });
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(log.Count(tip, WM_LBUTTONDOWN), 1);
}

TEST_F(Input, CaptureRoutesTheMouseAndTellsTheLoser)
{
    HWND window = TopLevel(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    HWND other = TopLevel(WS_POPUP | WS_VISIBLE, { 200, 0, 300, 100 });
    // Creation messages are handled here, and the log is cleared only after SetCapture, so the
    // counts below see nothing but the effects of the move.
    Pump();
    SetCapture(window);
    auto& log = MessageLog::Instance();
    log.entries.clear();
    // The pointer at 250,50 is over other (200..300), yet capture routes the move to window alone.
    headless->InjectMouseMove({ 250, 50 });
    Pump();
    ASSERT_EQ(log.Count(window, WM_MOUSEMOVE), 1);
    EXPECT_EQ(log.Count(other, WM_MOUSEMOVE), 0);
    // window sits at the screen origin, so the screen x of 250 is also its client x, beyond its
    // own 100-pixel width.
    auto move = std::find_if(log.entries.begin(), log.entries.end(), [](auto& m) { return m.message == WM_MOUSEMOVE; });
    EXPECT_EQ(GET_X_LPARAM(move->lParam), 250); // client coordinates of the capturing window
    // Moving the capture tells the previous holder at once through WM_CAPTURECHANGED. Releasing it
    // then tells other and leaves no capture at all.
    SetCapture(other);
    EXPECT_EQ(log.Count(window, WM_CAPTURECHANGED), 1);
    ReleaseCapture();
    EXPECT_EQ(log.Count(other, WM_CAPTURECHANGED), 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

// Clicks are judged by when they were made: a program that fell behind handles far-apart clicks
// in one batch, the clock standing still between them, and they stay two single clicks.
TEST_F(Input, ClicksHandledTogetherAreJudgedByWhenTheyWereMade)
{
    HWND window = TopLevel(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    Pump();
    auto& log = MessageLog::Instance();
    struct Case {
        std::uint32_t apart;
        int doubleClicks;
    } cases[] = { { GetDoubleClickTime() + 300, 0 }, { 100, 1 } };
    // The first case sets the second press 300 ms beyond the double-click time, giving two plain
    // presses. The second sets it only 100 ms after the first, so the pair must become one
    // WM_LBUTTONDBLCLK that replaces the second WM_LBUTTONDOWN.
    for (const Case& c : cases) {
        // Waiting past the double-click time first keeps the previous case's last click from
        // pairing with this case's first.
        headless->Advance(GetDoubleClickTime() + 1);
        log.entries.clear();
        for (int click = 0; click < 2; ++click) {
            if (click)
                headless->Advance(c.apart);
            headless->InjectButton(1, true, { 50, 50 });
            headless->InjectButton(1, false, { 50, 50 });
        }
        // Both clicks are injected before a single Pump, so the result can only come from the
        // times stamped on the events, not from the clock at handling.
        Pump();
        EXPECT_EQ(log.Count(window, WM_LBUTTONDBLCLK), c.doubleClicks) << c.apart;
        // For apart = 100 this expects one double click and 2 - 1 = 1 plain press.
        EXPECT_EQ(log.Count(window, WM_LBUTTONDOWN), 2 - c.doubleClicks) << c.apart;
    }
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskAndWithinTimeAndDistance)
{
    HWND window = TopLevel(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    // Every field but the size is zero, so the class has no CS_DBLCLKS style, and its window must
    // see every press as WM_LBUTTONDOWN.
    WNDCLASSEXW plain { sizeof plain };
    plain.lpfnWndProc = LoggingProcedure;
    plain.lpszClassName = L"NoDoubleClicks";
    RegisterClassExW(&plain);
    HWND noDouble = CreateWindowExW(0, L"NoDoubleClicks", L"", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    Pump();
    auto& log = MessageLog::Instance();
    // Two presses 100 ms apart and one pixel right, two down still make a double click.
    Click({ 50, 50 });
    headless->Advance(100);
    Click({ 51, 52 });
    EXPECT_EQ(log.Count(window, WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(log.Count(window, WM_LBUTTONDOWN), 1);
    // A third press starts over.
    headless->Advance(100);
    // Right after a double click, a third press counts as a plain press again.
    Click({ 50, 50 });
    EXPECT_EQ(log.Count(window, WM_LBUTTONDOWN), 2);
    // Too late, or too far.
    headless->Advance(GetDoubleClickTime() + 1);
    // The wait resets the pairing, and the next pair is 10 pixels apart in x, too far to count, so
    // the double-click count stays at one.
    Click({ 50, 50 });
    headless->Advance(50);
    Click({ 60, 50 });
    EXPECT_EQ(log.Count(window, WM_LBUTTONDBLCLK), 1);
    // Point 250,50 lies in noDouble (200..300), and its two quick presses stay plain.
    Click({ 250, 50 });
    headless->Advance(50);
    Click({ 250, 50 });
    EXPECT_EQ(log.Count(noDouble, WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(log.Count(noDouble, WM_LBUTTONDOWN), 2);
}

TEST_F(Input, KeysBecomeKeyAndCharMessagesWithKeyState)
{
    HWND window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    auto& log = MessageLog::Instance();
    log.entries.clear();
    // Shift is held around the key whose text is the uppercase A.
    headless->InjectKey(VK_SHIFT, true);
    Pump();
    // GetKeyState is negative while a key is down and non-negative once it is up.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    Key('A', L"A");
    headless->InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // Exactly one WM_CHAR arrives, carrying the text that the key event supplied.
    auto chars = log.MessagesOf(window, { WM_CHAR });
    ASSERT_EQ(chars.size(), 1u);
    auto character = std::find_if(log.entries.begin(), log.entries.end(), [](auto& m) { return m.message == WM_CHAR; });
    EXPECT_EQ(character->wParam, static_cast<WPARAM>(L'A'));
    // Caps Lock toggles on each press.
    Key(VK_CAPITAL);
    // The low bit of GetKeyState holds the toggle, which turns on at the first press and off at
    // the second.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    Key(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    // Alt turns keys into system keys; Alt+F4 closes the window.
    headless->InjectKey(VK_MENU, true);
    // With Alt held, F4 arrives as WM_SYSKEYDOWN, and its default handling destroys the window
    // before Pump returns.
    Key(VK_F4);
    headless->InjectKey(VK_MENU, false);
    Pump();
    EXPECT_GE(log.Count(window, WM_SYSKEYDOWN), 1);
    EXPECT_FALSE(IsWindow(window));
}

// Presses and releases made while another program had the focus (the window manager keeps the
// Alt of its Alt+Tab) never arrive: what the display reports as held, every key on gaining the
// focus and the modifiers and buttons with each input event, brings the key state in line.
TEST_F(Input, KeyStateFollowsWhatTheDisplayReportsAsHeld)
{
    HWND window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    const NativeWindowId native = headless->FocusedWindow();
    TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 500, 100, 700, 300 });
    Pump();
    const NativeWindowId elsewhere = headless->FocusedWindow();
    ASSERT_NE(native, elsewhere);
    // Builds the held-input report that a focus or key event carries. everyKey true makes every
    // unnamed key read as up, while false touches only modifiers and buttons, as the test below
    // shows with X.
    auto held = [](std::initializer_list<unsigned> keys, bool everyKey) {
        HeldInput input;
        for (unsigned key : keys)
            input.keys[key] = true;
        input.everyKey = everyKey;
        return input;
    };
    auto& log = MessageLog::Instance();
    SetActiveWindow(window);

    // Alt held, the focus taken away and Alt released there; back with Shift and B held there.
    headless->InjectKey(VK_MENU, true);
    Pump();
    // The focus leaves while Alt is down and returns with an every-key report naming only Shift
    // and B. Alt is absent from it, so both VK_MENU and VK_LMENU read up although no release of
    // Alt was ever injected.
    headless->InjectFocusChange(elsewhere);
    headless->InjectFocusChange(native, held({ VK_SHIFT, 'B' }, true));
    Pump();
    ASSERT_EQ(GetActiveWindow(), window);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_GE(GetKeyState(VK_LMENU), 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    EXPECT_LT(GetKeyState('B'), 0);
    log.entries.clear();
    // With the stale Alt gone, A yields plain WM_KEYDOWN and WM_CHAR and no system variants.
    headless->InjectKey(VK_SHIFT, false);
    headless->InjectKey('B', false);
    Key('A', L"a");
    EXPECT_EQ(log.MessagesOf(window, { WM_KEYDOWN, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR }), (std::vector<UINT> { WM_KEYDOWN, WM_CHAR }));

    // A key's event names the modifiers and buttons held before it; other keys keep their state.
    headless->InjectKey(VK_CONTROL, true);
    headless->InjectKey('X', true);
    headless->InjectButton(1, true, ScreenPoint(window, 10, 10));
    Pump();
    log.entries.clear();
    // A report that holds nothing lifts Control and the left button. It is not an every-key
    // report, so X keeps its pressed state, and C arrives as an ordinary key.
    headless->InjectKey('C', true, L"c", held({}, false));
    Pump();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    EXPECT_LT(GetKeyState('X'), 0);
    EXPECT_EQ(log.MessagesOf(window, { WM_KEYDOWN, WM_CHAR }), (std::vector<UINT> { WM_KEYDOWN, WM_CHAR }));
    // And a modifier pressed while another program had the focus is down for the key after it.
    headless->InjectKey('V', true, {}, held({ VK_CONTROL }, false));
    Pump();
    // The report sent with V names Control, so Control, both the generic and the left-hand code,
    // is down although its press was never injected.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
}

TEST_F(Input, TranslateMessageTypesCharactersForPostedKeys)
{
    HWND window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    // A WM_KEYDOWN posted straight to the queue, never typed, still gains a WM_CHAR of '7' once
    // pumped.
    PostMessageW(window, WM_KEYDOWN, '7', 0);
    Pump();
    auto& log = MessageLog::Instance();
    auto character = std::find_if(log.entries.begin(), log.entries.end(), [](auto& m) { return m.message == WM_CHAR; });
    ASSERT_NE(character, log.entries.end());
    EXPECT_EQ(character->wParam, static_cast<WPARAM>(L'7'));
}

TEST_F(Input, AcceleratorsMatchModifiersExactly)
{
    HWND window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    // Command 100 needs Ctrl+C and command 101 needs F5 with no modifier. Each is tried with and
    // without Control, so an extra or a missing modifier must reject the match.
    ACCEL entries[] = { { FVIRTKEY | FCONTROL, 'C', 100 }, { FVIRTKEY, VK_F5, 101 } };
    HACCEL table = CreateAcceleratorTableW(entries, 2);
    ASSERT_TRUE(table);
    // With a null buffer and a size of zero, the call returns the entry count of 2.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 2);
    auto& log = MessageLog::Instance();
    // Drains the queue itself so that TranslateAcceleratorW sees the key's WM_KEYDOWN before
    // dispatch. It then releases the keys and returns the translation result, which is 0 when
    // nothing matched.
    auto run = [&](unsigned key, bool control) {
        if (control)
            headless->InjectKey(VK_CONTROL, true);
        headless->InjectKey(key, true);
        MSG message;
        int translated = 0;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_KEYDOWN && message.wParam == key)
                translated = TranslateAcceleratorW(window, table, &message);
            DispatchMessageW(&message);
        }
        headless->InjectKey(key, false);
        if (control)
            headless->InjectKey(VK_CONTROL, false);
        Pump();
        return translated;
    };
    EXPECT_EQ(run('C', true), 1);
    EXPECT_EQ(run('C', false), 0);
    EXPECT_EQ(run(VK_F5, false), 1);
    EXPECT_EQ(run(VK_F5, true), 0);
    std::vector<WPARAM> commands;
    for (auto& m : log.entries)
        if (m.message == WM_COMMAND)
            commands.push_back(m.wParam);
    // Only the two matching runs produce WM_COMMAND. The high word of 1 marks an accelerator, and
    // the low word holds the command id.
    EXPECT_EQ(commands, (std::vector<WPARAM> { MAKEWPARAM(100, 1), MAKEWPARAM(101, 1) }));
    DestroyAcceleratorTable(table);
}

TEST_F(Input, WheelGoesToTheFocusAndUpToTheParent)
{
    HWND window = TopLevel(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 200 });
    HWND child = Child(window, { 10, 10, 50, 50 });
    SetFocus(child);
    Pump();
    // Point 150,150 is outside child (10..50), yet the wheel goes to the focused child, and the
    // delta of -120 arrives unchanged in the high word of wParam.
    headless->InjectWheel(-120, { 150, 150 });
    Pump();
    auto& log = MessageLog::Instance();
    EXPECT_EQ(log.Count(child, WM_MOUSEWHEEL), 1);
    EXPECT_EQ(log.Count(window, WM_MOUSEWHEEL), 1); // passed on by DefWindowProc
    auto wheel = std::find_if(log.entries.begin(), log.entries.end(), [](auto& m) { return m.message == WM_MOUSEWHEEL; });
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->wParam), -120);
}

TEST_F(Input, SetCursorAsksTheParentFirstThenUsesTheClassCursor)
{
    HWND window = TopLevel(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 200 });
    HWND child = Child(window, { 10, 10, 50, 50 });
    Pump();
    // The pointer at 20,20 is over child.
    headless->InjectMouseMove({ 20, 20 });
    Pump();
    // With no handler answering WM_SETCURSOR, the arrow cursor is set.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(headless->CursorShape(), 32512u);
    // window now handles WM_SETCURSOR itself. Returning TRUE ends the search, so its hand cursor
    // replaces the one child's class would give.
    MessageLog::Instance().answer = [window](HWND target, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (target == window && message == WM_SETCURSOR) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return std::nullopt;
    };
    headless->InjectMouseMove({ 21, 21 });
    Pump();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(MessageLog::Instance().Count(child, WM_SETCURSOR), 2); // the window under the pointer is asked each time
}

TEST_F(Input, DisabledWindowsGetNoMouseInput)
{
    HWND owner = TopLevel(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    Pump();
    // owner is disabled after it is shown, so a click inside it must produce no button message for
    // it.
    EnableWindow(owner, FALSE);
    Click({ 50, 50 });
    EXPECT_EQ(MessageLog::Instance().Count(owner, WM_LBUTTONDOWN), 0);
}

TEST_F(Input, CaretBlinksNowhereButInvertsItsRectangle)
{
    HWND window = TopLevel(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    Pump();
    // This pixel lies inside the 2 by 12 caret placed at 10,10 and is sampled before any caret
    // exists.
    COLORREF background = PixelAt(window, 11, 11);
    ASSERT_TRUE(CreateCaret(window, nullptr, 2, 12));
    SetCaretPos(10, 10);
    ShowCaret(window);
    // Showing the caret inverts its rectangle at once, without waiting for a blink, and hiding it
    // restores the pixel.
    EXPECT_NE(PixelAt(window, 11, 11), background);
    HideCaret(window);
    EXPECT_EQ(PixelAt(window, 11, 11), background);
    POINT position;
    GetCaretPos(&position);
    EXPECT_EQ(position.x, 10);
    DestroyCaret();
    // GetCaretPos fails once the caret is destroyed.
    EXPECT_FALSE(GetCaretPos(&position));
}

TEST_F(Input, RightClicksAndTheMenuKeyAskForContextMenus)
{
    HWND window = TopLevel(WS_POPUP | WS_VISIBLE, { 100, 100, 300, 300 });
    HWND child = Child(window, { 10, 10, 50, 50 });
    Pump();
    auto& log = MessageLog::Instance();
    // Button 3 at 120,120 is a right click on child, which covers screen 110..150 inside the
    // window placed at 100,100.
    Click({ 120, 120 }, 3);
    // The child does not handle it: it goes up to the parent, naming the child.
    auto menus = std::vector<LoggedMessage> {};
    for (auto& m : log.entries)
        if (m.message == WM_CONTEXTMENU)
            menus.push_back(m);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].window, child);
    EXPECT_EQ(menus[1].window, window);
    EXPECT_EQ(reinterpret_cast<HWND>(menus[1].wParam), child);
    // lParam carries the click in screen coordinates.
    EXPECT_EQ(GET_X_LPARAM(menus[1].lParam), 120);
    EXPECT_EQ(GET_Y_LPARAM(menus[1].lParam), 120);
    log.entries.clear();
    SetFocus(child);
    Key(VK_APPS);
    auto key = std::find_if(log.entries.begin(), log.entries.end(), [&](auto& m) { return m.window == child && m.message == WM_CONTEXTMENU; });
    ASSERT_NE(key, log.entries.end());
    // For the menu key, both 16-bit coordinates in lParam are -1, since no point was clicked.
    EXPECT_EQ(key->lParam & 0xFFFFFFFF, 0xFFFFFFFF);
}

TEST_F(Input, TheSystemMenuSendsItsCommand)
{
    HWND window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 400, 300 });
    Pump();
    std::vector<unsigned> keys { VK_UP, VK_RETURN }; // from the top, Up wraps to Close
    size_t next = 0;
    // The hook is called from the menu's modal loop. It injects one press and release per call
    // until both keys are used, so the loop picks Close with no user present.
    SetModalLoopHook([&](HWND) {
        if (next < keys.size()) {
            headless->InjectKey(keys[next], true);
            headless->InjectKey(keys[next++], false);
        }
    });
    Click({ 250, 110 }, 3); // a right click on the caption
    Pump();
    EXPECT_FALSE(IsWindow(window));
    auto& log = MessageLog::Instance();
    auto init = std::find_if(log.entries.begin(), log.entries.end(), [&](auto& m) { return m.message == WM_INITMENUPOPUP; });
    ASSERT_NE(init, log.entries.end());
    EXPECT_EQ(HIWORD(init->lParam), 1); // the system menu
    auto command = std::find_if(log.entries.begin(), log.entries.end(), [&](auto& m) { return m.message == WM_SYSCOMMAND; });
    ASSERT_NE(command, log.entries.end());
    // The low four bits of the command are masked off before it is compared with SC_CLOSE.
    EXPECT_EQ(command->wParam & 0xFFF0, SC_CLOSE);
}

TEST_F(Input, HoverAndLeaveArriveWhenAsked)
{
    HWND window = TopLevel(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    headless->InjectMouseMove({ 50, 50 });
    Pump();
    // Asks for one WM_MOUSEHOVER after 300 ms of rest and a WM_MOUSELEAVE when the pointer leaves
    // window.
    TRACKMOUSEEVENT track { sizeof track, TME_HOVER | TME_LEAVE, window, 300 };
    ASSERT_TRUE(TrackMouseEvent(&track));
    auto& log = MessageLog::Instance();
    headless->Advance(200);
    headless->InjectMouseMove({ 55, 50 }); // beyond the hover rectangle: the rest starts over
    Pump();
    // The move restarted the count, so at this point there have been 200 ms of rest, short of 300.
    // The further 100 ms below reaches 300, and the hover fires.
    headless->Advance(200);
    Pump();
    EXPECT_EQ(log.Count(window, WM_MOUSEHOVER), 0);
    headless->Advance(100);
    Pump();
    EXPECT_EQ(log.Count(window, WM_MOUSEHOVER), 1);
    headless->Advance(1000);
    Pump();
    EXPECT_EQ(log.Count(window, WM_MOUSEHOVER), 1); // once per request
    // Moving to 500,500, outside window, brings exactly one WM_MOUSELEAVE.
    headless->InjectMouseMove({ 500, 500 });
    Pump();
    EXPECT_EQ(log.Count(window, WM_MOUSELEAVE), 1);
}

} // namespace
