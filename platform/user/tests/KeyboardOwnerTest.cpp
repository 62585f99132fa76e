// Who keeps the keyboard: a running modal box, against the activation that a click or the window
// manager gives the window owning it; and the menu, which only Alt pressed and released alone enters.

#include "UserTestSupport.h"

namespace {

using KeyboardOwner = UserTest;

// A box whose owner stays enabled (a script's box leaves its frame enabled for the script bar's
// Stop): the window manager's focus on the owner and a click on it go back to the box, so that
// Enter answers it.
TEST_F(KeyboardOwner, AModalBoxKeepsTheKeysWhenItsEnabledOwnerIsFocusedOrClicked)
{
    HWND owner = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    const NativeWindowId ownerNative = headless->FocusedWindow();
    ASSERT_NE(ownerNative, 0u);
    HWND activeAfterClick = nullptr, activeAfterFocus = nullptr;
    NativeWindowId focusAfterFocus = 0;
    int waits = 0;
    SetModalLoopHook([&](HWND box) {
        switch (waits++) {
        case 0: {
            EnableWindow(owner, TRUE);
            const POINT inOwner = ScreenPoint(owner, 20, 20);
            headless->InjectMouseMove(inOwner);
            headless->InjectButton(1, true, inOwner);
            headless->InjectButton(1, false, inOwner);
            break;
        }
        case 1: {
            activeAfterClick = GetActiveWindow();
            // The display reports the box's focus late, after a focus on the owner that it
            // overtook; then the window manager focuses the owner, which was clicked.
            const NativeWindowId boxNative = headless->FocusedWindow();
            headless->InjectFocusChange(ownerNative);
            headless->InjectFocusChange(boxNative);
            headless->InjectFocusChange(ownerNative);
            break;
        }
        case 2:
            activeAfterFocus = GetActiveWindow();
            focusAfterFocus = headless->FocusedWindow();
            headless->InjectKey(VK_RETURN, true, L"\r");
            headless->InjectKey(VK_RETURN, false);
            break;
        default:
            SendMessageW(box, WM_COMMAND, IDCANCEL, 0); // the keys went elsewhere
        }
        PostMessageW(box, WM_NULL, 0, 0); // the loop comes back here whatever the input did
    });
    EXPECT_EQ(MessageBoxW(owner, L"Go on?", L"Script", MB_OKCANCEL), IDOK);
    EXPECT_NE(activeAfterClick, owner);
    EXPECT_NE(activeAfterClick, nullptr);
    EXPECT_EQ(activeAfterFocus, activeAfterClick);
    EXPECT_NE(focusAfterFocus, ownerNative) << "the display's focus stayed on the owner";
    EXPECT_EQ(GetActiveWindow(), owner) << "the owner is active again once the box is gone";
}

// A window beside the box under the same owner (a floating bar, a modeless dialog) that the program
// activates: the box keeps the keyboard. A window the box owns is no window beside it, and takes the
// activation.
TEST_F(KeyboardOwner, AModalBoxKeepsTheKeysWhenAWindowBesideItUnderTheSameOwnerIsActivated)
{
    HWND owner = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND beside = CreateWindowExW(0, L"Static", L"Bar", WS_POPUP | WS_CAPTION | WS_VISIBLE, 500, 100, 100, 100, owner, nullptr, nullptr, nullptr);
    Pump();
    SetActiveWindow(owner);
    HWND boxShown = nullptr, activeAfterActivation = nullptr, ownedByTheBoxActive = nullptr;
    SetModalLoopHook([&](HWND box) {
        boxShown = box;
        SetActiveWindow(beside);
        activeAfterActivation = GetActiveWindow();
        HWND owned = CreateWindowExW(0, L"Static", L"Owned", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 300, 80, 80, box, nullptr, nullptr, nullptr);
        SetActiveWindow(owned);
        ownedByTheBoxActive = GetActiveWindow();
        DestroyWindow(owned);
        SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(MessageBoxW(owner, L"Go on?", L"Script", MB_OKCANCEL), IDCANCEL);
    SetModalLoopHook({});
    ASSERT_NE(boxShown, nullptr);
    EXPECT_EQ(activeAfterActivation, boxShown) << "the activation took the keyboard from the box";
    EXPECT_NE(ownedByTheBoxActive, boxShown) << "a window the box owns did not take the activation";
    DestroyWindow(beside);
}

// Alt released alone enters the menu (WM_SYSCOMMAND with SC_KEYMENU); Alt held with another key
// never does, whether the key reached the window, a combo box took it (Alt+Down drops the list)
// or it was a mouse button.
TEST_F(KeyboardOwner, OnlyAltPressedAloneEntersTheMenu)
{
    HWND window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 500, 400 });
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 20, 20, 150, 200, window,
        reinterpret_cast<HMENU>(9), nullptr, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"earlier"));
    Pump();
    auto& log = MessageLog::Instance();
    log.answer = [](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU)
            return 0; // counted, no menu opened
        return std::nullopt;
    };
    auto menuEntries = [&] {
        int count = 0;
        for (const LoggedMessage& entry : log.entries)
            count += entry.window == window && entry.message == WM_SYSCOMMAND && (entry.wParam & 0xFFF0) == SC_KEYMENU && entry.lParam == 0;
        log.entries.clear();
        return count;
    };
    struct Case {
        const char* what;
        HWND focus;
        std::function<void()> between;
        int entries;
        bool dropsTheList = false;
    };
    const POINT inWindow = ScreenPoint(window, 300, 200);
    const Case cases[] = {
        { "Alt alone", window, [] {}, 1 },
        { "Alt alone in the combo box", combo, [] {}, 1 },
        { "Alt+X", window, [&] { Key('X', L"x"); }, 0 },
        { "Alt+Down in the combo box", combo, [&] { Key(VK_DOWN); }, 0, true },
        { "Alt with a click", window, [&] {
             headless->InjectMouseMove(inWindow);
             headless->InjectButton(1, true, inWindow);
             headless->InjectButton(1, false, inWindow);
         }, 0 },
    };
    for (const Case& c : cases) {
        SetFocus(c.focus);
        Pump();
        log.entries.clear();
        headless->InjectKey(VK_MENU, true);
        c.between();
        headless->InjectKey(VK_MENU, false);
        Pump();
        EXPECT_EQ(menuEntries(), c.entries) << c.what;
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, c.dropsTheList) << c.what;
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

} // namespace
