/*
 * Drives a frame's menu bar: its popups, its keyboard mode and the Alt, F10 and mnemonic keys.
 * MenuHooks is one shared object holding the thread's hooks: a message filter while a popup is
 * tracked, and keyboard and mouse hooks while the bar is in keyboard mode. It also records the bar
 * whose popup is open, the object that tracks and a drop request waiting for the open popup to
 * close. SECMenuBarMessages turns the bar's WM_NOTIFY requests into TrackPopupMenu calls; arrow
 * keys inside a menu post a prod message that opens the neighbouring popup later.
 * SECMenuBarFeature routes the frame's messages to this logic and passes whatever it does not
 * consume to the bitmap menu plug-in.
 */
#include "commandbars/MenuBarFeature.h"

#include "commandbars/MenuBar.h"
#include "framework/RegisteredMessages.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"

#include <cwctype>
#include <utility>

namespace {

// Size of the buffer that IsF10Accelerator copies the accelerator table into; a larger table has
// only its first 255 entries checked.
constexpr int kMaxAccelerators = 255;

bool KeyDown(int key)
{
    // The high bit of GetKeyState, which makes the value negative, means the key was down when the
    // current message was generated.
    return GetKeyState(key) < 0;
}

} // namespace

// The process-wide side of the tracking: the hooks, the bar whose popup is open, the object
// that tracks and a drop request that waits for the open popup to close.
class MenuHooks {
public:
    static MenuHooks& Instance()
    {
        // A function-local static, so every menu bar in the process shares one set of hooks and
        // state, made on the first call.
        static MenuHooks hooks;
        return hooks;
    }

    void EnableMsgFilter(bool on)
    {
        // Enabling or disabling twice in a row does nothing, because the hook handle is the guard;
        // TrackPopup and TrackSysMenu bracket each TrackPopupMenu call with it.
        if (on && !msgFilter) {
            // A move to where the pointer rests when the menu opens is no move of the user's.
            GetCursorPos(&lastPoint);
            msgFilter = SetWindowsHookExW(WH_MSGFILTER, MessageFilter, nullptr, GetCurrentThreadId());
        } else if (!on && msgFilter) {
            UnhookWindowsHookEx(msgFilter);
            msgFilter = nullptr;
        }
    }
    void EnableKeyboard(bool on)
    {
        // The keyboard and mouse hooks come and go as a pair, keyed on the keyboard handle; they
        // are installed on SEC_TBN_ENTERKEYBOARDMODE and removed on SEC_TBN_LEAVEKEYBOARDMODE or
        // by Forget.
        if (on && !keyboard) {
            keyboard = SetWindowsHookExW(WH_KEYBOARD, Keyboard, nullptr, GetCurrentThreadId());
            mouse = SetWindowsHookExW(WH_MOUSE, Mouse, nullptr, GetCurrentThreadId());
        } else if (!on && keyboard) {
            UnhookWindowsHookEx(keyboard);
            UnhookWindowsHookEx(mouse);
            keyboard = mouse = nullptr;
        }
    }
    // Forgets an object that goes away.
    void Forget(SECMenuBarMessages* object)
    {
        // Only the active object is forgotten; once active is cleared, the hook procedures pass
        // every message straight on.
        if (active == object) {
            active = nullptr;
            EnableKeyboard(false);
            EnableMsgFilter(false);
        }
    }

    HHOOK msgFilter = nullptr, keyboard = nullptr, mouse = nullptr;
    // Non-null only while OnMenuBarNotify is inside a TrackPopup or TrackSysMenu call, so it means
    // a popup is open right now.
    HWND openBar = nullptr;
    SECMenuBarMessages* active = nullptr;
    // A drop request that came in while a popup was open; the loop in OnMenuBarNotify replays it
    // after that popup closes.
    std::optional<SECBtnNotify> pending;
    // TRUE only during TrackSysMenu's TrackPopupMenu call; it lets clicks on the system icon be
    // handled and keeps Esc from returning to keyboard mode.
    BOOL trackingSysMenu = FALSE;
    // The last pointer position seen; a move that reports the same point is treated as no move.
    POINT lastPoint {};

private:
    static LRESULT MessageFilter(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT Keyboard(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT Mouse(int code, WPARAM wParam, LPARAM lParam);
    static bool FilterMenuMessage(MSG& message);
};

LRESULT MenuHooks::MessageFilter(int code, WPARAM wParam, LPARAM lParam)
{
    MenuHooks& hooks = Instance();
    // MSGF_MENU marks calls from inside a menu's modal loop; returning TRUE throws the message
    // away, anything else passes it on to the next hook.
    if (code == MSGF_MENU && lParam && FilterMenuMessage(*reinterpret_cast<MSG*>(lParam)))
        return TRUE;
    return CallNextHookEx(hooks.msgFilter, code, wParam, lParam);
}

// Returns true to swallow the message. A button-down first offers a system-menu click, records its
// point and then falls through, so it reaches the bar just as a move does; double clicks stop
// there.
bool MenuHooks::FilterMenuMessage(MSG& message)
{
    MenuHooks& hooks = Instance();
    SECMenuBarMessages* active = hooks.active;
    if (!active)
        return false;
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (hooks.trackingSysMenu && active->OnSysMenuClick(message))
            return true;
        if (message.message == WM_LBUTTONDBLCLK || message.message == WM_NCLBUTTONDBLCLK)
            return false;
        hooks.lastPoint = message.pt;
        [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
        bool move = message.message == WM_MOUSEMOVE || message.message == WM_NCMOUSEMOVE;
        // Example: the pointer rests at (100,20) when the popup opens, so a move reported at
        // (100,20) is eaten, while a move to (101,20) goes on to the bar.
        if (move && message.pt.x == hooks.lastPoint.x && message.pt.y == hooks.lastPoint.y) {
            hooks.lastPoint = message.pt;
            return true;
        }
        hooks.lastPoint = message.pt;
        SECMenuBar* bar = active->GetMenuBar();
        // Only the bar that owns the open popup, and only for a point over its own window,
        // decides; its result decides whether the message is eaten.
        if (bar && hooks.openBar == bar->m_hWnd && WindowFromPoint(message.pt) == bar->m_hWnd)
            return bar->OnMenuMouse(message);
        return false;
    }
    case WM_KEYDOWN:
        // Right always, and Left only at the top level, posts a prod toward the neighbouring
        // title. The message still goes on, so the menu handles the key as usual.
        if (message.wParam == VK_RIGHT || (message.wParam == VK_LEFT && active->m_nOpenLevels <= 1))
            active->PostMenuProd(message.wParam == VK_RIGHT);
        else if (message.wParam == VK_ESCAPE && active->m_nOpenLevels <= 1 && !hooks.trackingSysMenu)
            active->m_bBackToKeyboardMode = TRUE;
        return false;
    case WM_SYSKEYDOWN:
        if (message.wParam == VK_MENU)
            active->OnAltInMenu();
        return false;
    }
    return false;
}

LRESULT MenuHooks::Keyboard(int code, WPARAM wParam, LPARAM lParam)
{
    MenuHooks& hooks = Instance();
    SECMenuBarMessages* active = hooks.active;
    if (!active || code != HC_ACTION)
        return CallNextHookEx(hooks.keyboard, code, wParam, lParam);
    // Bit 31 of lParam is set when the key is released. Releases are eaten except Alt's, so the
    // window still sees Alt go up.
    bool released = static_cast<DWORD>(lParam) & 0x80000000u;
    if (released)
        return wParam == VK_MENU ? CallNextHookEx(hooks.keyboard, code, wParam, lParam) : TRUE;
    switch (wParam) {
    case VK_RETURN:
    case VK_DOWN:
        active->OpenSelected();
        return TRUE;
    case VK_ESCAPE:
        active->CancelMenu();
        return TRUE;
    case VK_LEFT:
    case VK_RIGHT:
        active->PostMenuProd(wParam == VK_RIGHT);
        return TRUE;
    case VK_MENU:
    case VK_F10:
        return CallNextHookEx(hooks.keyboard, code, wParam, lParam);
    }
    // Any other key becomes a made-up SC_KEYMENU passed through PreTranslateMessage, where
    // OpenMnemonic handles it; the key is eaten even when nothing matches.
    if (SECMenuBar* bar = active->GetMenuBar()) {
        MSG asKeyMenu { bar->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam) };
        active->PreTranslateMessage(&asKeyMenu);
    }
    return TRUE;
}

LRESULT MenuHooks::Mouse(int code, WPARAM wParam, LPARAM lParam)
{
    MenuHooks& hooks = Instance();
    SECMenuBarMessages* active = hooks.active;
    // Moves that change position hot-track the bar; a press of any mouse button anywhere in the
    // thread cancels. The message always continues to the next hook.
    if (active && code == HC_ACTION && lParam) {
        POINT point = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
        if (wParam == WM_MOUSEMOVE || wParam == WM_NCMOUSEMOVE) {
            if (point.x != hooks.lastPoint.x || point.y != hooks.lastPoint.y) {
                hooks.lastPoint = point;
                active->OnHookMouseMove(point);
            }
        } else if (wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN || wParam == WM_MBUTTONDOWN || wParam == WM_NCLBUTTONDOWN
            || wParam == WM_NCRBUTTONDOWN || wParam == WM_NCMBUTTONDOWN) {
            active->CancelMenu();
        }
    }
    return CallNextHookEx(hooks.mouse, code, wParam, lParam);
}

// ---- SECMenuBarMessages

BOOL SECMenuBarMessages::IsTrackingSysMenu()
{
    return MenuHooks::Instance().trackingSysMenu;
}

HWND SECMenuBarMessages::OpenPopupBar()
{
    return MenuHooks::Instance().openBar;
}

void SECMenuBarMessages::PostMenuProd(BOOL forward)
{
    // The prod is posted, so OnMenuProd runs only after the current message has been handled; it
    // does nothing if m_bMenuSelected has been set again by then.
    m_bMenuSelected = FALSE;
    m_bForward = forward;
    if (CFrameWnd* frame = GetFrame())
        frame->PostMessage(SECMenuProdMessage(), 0, 0);
}

void SECMenuBarMessages::CancelMenu()
{
    if (!m_pMenuBar)
        return;
    // Leaves keyboard mode; then, if a popup is open, WM_CANCELMODE to the frame closes it and
    // TrackPopupMenu returns.
    if (m_pMenuBar->IsKeyboardMode())
        m_pMenuBar->EndTracking();
    if (MenuHooks::Instance().openBar)
        if (CFrameWnd* frame = GetFrame())
            frame->SendMessage(WM_CANCELMODE);
}

BOOL SECMenuBarMessages::SwitchMenu(UINT menuId)
{
    // Returns FALSE without a bar or when the bar refuses the menu; on success the frame lays out
    // again and the bar repaints at once.
    if (!m_pMenuBar || !m_pMenuBar->SwitchMenu(menuId))
        return FALSE;
    if (CFrameWnd* frame = GetFrame())
        frame->RecalcLayout();
    m_pMenuBar->Invalidate();
    m_pMenuBar->UpdateWindow();
    return TRUE;
}

void SECMenuBarMessages::OpenSelected()
{
    if (!m_pMenuBar || !m_pMenuBar->IsKeyboardMode())
        return;
    // The tracked index is read before EndTracking clears it; a negative index opens the system
    // menu instead.
    int selected = m_pMenuBar->GetTrackedButton();
    m_pMenuBar->EndTracking();
    m_bOpenFirstItem = TRUE;
    if (selected >= 0)
        m_pMenuBar->DropMenuOf(selected);
    else
        m_pMenuBar->OpenSystemMenu();
}

void SECMenuBarMessages::OnHookMouseMove(POINT screen)
{
    if (!m_pMenuBar)
        return;
    CPoint client(screen);
    m_pMenuBar->ScreenToClient(&client);
    m_pMenuBar->HotTrackAt(client);
}

CRect SECMenuBarMessages::SystemIconRect() const
{
    // Screen rectangle of the system icon. Example: window left 100, a thick frame with SM_CXFRAME
    // 4 and SM_CXMENUSIZE 19 give left 104 and right 122.
    CFrameWnd* frame = GetFrame();
    CRect window;
    frame->GetWindowRect(&window);
    if (frame->GetStyle() & WS_THICKFRAME)
        window.DeflateRect(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
    return CRect(window.left, window.top, window.left + GetSystemMetrics(SM_CXMENUSIZE) - 1, window.top + GetSystemMetrics(SM_CYMENUSIZE));
}

BOOL SECMenuBarMessages::OnSysMenuClick(const MSG& message)
{
    CFrameWnd* frame = GetFrame();
    // Only a click on the icon while the system menu is open counts: it closes the menu, and a
    // double click also posts the menu's default command.
    if (!frame || !MenuHooks::Instance().trackingSysMenu || !SystemIconRect().PtInRect(message.pt))
        return FALSE;
    frame->PostMessage(WM_CANCELMODE);
    if (message.message == WM_LBUTTONDBLCLK || message.message == WM_NCLBUTTONDBLCLK) {
        UINT command = GetMenuDefaultItem(::GetSystemMenu(frame->m_hWnd, FALSE), FALSE, 0);
        if (command != static_cast<UINT>(-1))
            frame->PostMessage(WM_SYSCOMMAND, command, 0);
    }
    return TRUE;
}

void SECMenuBarMessages::TrackPopup(HMENU menu, const SECBtnNotify& request)
{
    CFrameWnd* frame = GetFrame();
    if (!menu || !frame || !m_pMenuBar)
        return;
    CRect button;
    m_pMenuBar->GetItemRect(request.nIndex, &button);
    m_pMenuBar->ClientToScreen(&button);
    MenuHooks::Instance().EnableMsgFilter(true);
    // Without TPM_RETURNCMD the chosen item reaches the frame as WM_COMMAND; the call blocks until
    // the popup closes, opening below the button's left edge.
    TrackPopupMenu(menu, 0, button.left, button.bottom, 0, frame->m_hWnd, nullptr);
    MenuHooks::Instance().EnableMsgFilter(false);
}

void SECMenuBarMessages::TrackSysMenu(HMENU menu)
{
    CFrameWnd* frame = GetFrame();
    if (!menu || !frame)
        return;
    CRect icon = SystemIconRect();
    MenuHooks& hooks = MenuHooks::Instance();
    hooks.EnableMsgFilter(true);
    hooks.trackingSysMenu = TRUE;
    // TPM_RETURNCMD returns the chosen item, or 0 when dismissed; system menu items are carried
    // out by posting them as WM_SYSCOMMAND.
    UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, icon.left, icon.bottom, 0, frame->m_hWnd, nullptr));
    hooks.trackingSysMenu = FALSE;
    if (command)
        frame->PostMessage(WM_SYSCOMMAND, command, 0);
    hooks.EnableMsgFilter(false);
}

HMENU SECMenuBarMessages::MenuOfRequest(UINT code, const SECBtnNotify& request) const
{
    CFrameWnd* frame = GetFrame();
    // A nonzero a with b >= 0 asks the frame for the popup; a = 0 with b = -1 means the system
    // menu, which gets SC_CLOSE as its default when it has none, so a double click on the icon
    // always finds a default. Anything else gives no menu.
    if (code != SEC_TBN_DROPMENU)
        return nullptr;
    if (request.a != 0 && static_cast<int>(request.b) >= 0)
        return reinterpret_cast<HMENU>(frame->SendMessage(SECGetMenuMessage(), request.a, static_cast<LPARAM>(request.b)));
    if (request.a == 0 && static_cast<int>(request.b) == -1) {
        HMENU system = ::GetSystemMenu(frame->m_hWnd, FALSE);
        if (system && GetMenuDefaultItem(system, FALSE, 0) == static_cast<UINT>(-1))
            SetMenuDefaultItem(system, SC_CLOSE, FALSE);
        return system;
    }
    return nullptr;
}

BOOL SECMenuBarMessages::OnMenuBarNotify(NMHDR* header, LRESULT* result)
{
    if (!m_pMenuBar || !header || header->hwndFrom != m_pMenuBar->m_hWnd)
        return FALSE;
    MenuHooks& hooks = MenuHooks::Instance();
    switch (header->code) {
    case SEC_TBN_ENTERKEYBOARDMODE:
        hooks.active = this;
        hooks.EnableKeyboard(true);
        return TRUE;
    case SEC_TBN_LEAVEKEYBOARDMODE:
        hooks.EnableKeyboard(false);
        return TRUE;
    case SEC_TBN_DROPMENU:
    case SEC_TBN_CLOSEMENU:
        break;
    default:
        return FALSE;
    }
    if (result)
        *result = 0;
    UINT code = header->code;
    SECBtnNotify request = *reinterpret_cast<const SECBtnNotify*>(header);
    // Each pass opens one popup and blocks. Example: Right on popup 2 leads to a request for popup
    // 3, which the nested call queues before cancelling popup 2; the tracking call here then
    // returns and the next pass opens popup 3.
    for (;;) {
        HMENU menu = MenuOfRequest(code, request);
        if (hooks.openBar) {
            // Another request while a popup is open: it closes, and the loop below takes the request.
            if (menu)
                hooks.pending = request;
            GetFrame()->SendMessage(WM_CANCELMODE);
            return TRUE;
        }
        // Set before tracking so that the message filter and the keyboard handling act on this
        // bar.
        hooks.openBar = m_pMenuBar->m_hWnd;
        hooks.active = this;
        m_nOpenLevels = 0;
        m_bBackToKeyboardMode = FALSE;
        // Opened from the keyboard, the popup asks for its first item; a click asks for nothing.
        const bool fromKeyboard = m_bOpenFirstItem;
        bool systemMenu = request.nIndex == -1;
        if (systemMenu)
            TrackSysMenu(menu);
        else
            TrackPopup(menu, request);
        hooks.openBar = nullptr;
        hooks.active = nullptr;
        // Only when nothing waits is the bar told that its menu has closed.
        if (!hooks.pending) {
            int button = m_pMenuBar->GetTrackedButton();
            m_pMenuBar->OnMenuClosed();
            // Esc on a popup opened from the keyboard brings the highlight back to its title; the
            // bar enters keyboard mode from nothing else but Alt or F10.
            if (m_bBackToKeyboardMode && fromKeyboard && !systemMenu && button >= 0)
                m_pMenuBar->SetTrackedButton(button);
            return TRUE;
        }
        request = *hooks.pending;
        hooks.pending.reset();
        // The next pass uses the queued request's own code.
        code = request.toolBar.hdr.code;
    }
}

void SECMenuBarMessages::OnMenuProd()
{
    // When in keyboard mode, only the highlight moves; otherwise the neighbour's popup opens, or
    // the system menu when NextMenuButton gives a negative index.
    if (!m_pMenuBar || m_bMenuSelected)
        return;
    m_bOpenFirstItem = TRUE;
    int next = m_pMenuBar->NextMenuButton(m_bForward);
    if (m_pMenuBar->IsKeyboardMode()) {
        m_bOpenFirstItem = FALSE;
        m_pMenuBar->SetTrackedButton(next);
    } else if (next >= 0) {
        m_pMenuBar->DropMenuOf(next);
    } else {
        m_pMenuBar->OpenSystemMenu();
    }
}

void SECMenuBarMessages::OnInitMenuPopup(HMENU)
{
    // Counts the open popup levels; 1 means only the top popup is open, which is what the Left and
    // Esc tests in the filter check.
    ++m_nOpenLevels;
    if (m_bOpenFirstItem) {
        m_bOpenFirstItem = FALSE;
        if (CFrameWnd* frame = GetFrame())
            frame->PostMessage(WM_KEYDOWN, VK_DOWN, 0);
    }
}

void SECMenuBarMessages::OnUninitMenuPopup()
{
    if (m_nOpenLevels > 0)
        --m_nOpenLevels;
}

BOOL SECMenuBarMessages::OnSysCommand(UINT id)
{
    // The low four bits of a system command are masked off; SC_MOUSEMENU opens the bar's own
    // system menu.
    if (!m_pMenuBar || (id & 0xFFF0) != SC_MOUSEMENU)
        return FALSE;
    m_pMenuBar->OpenSystemMenu();
    return TRUE;
}

void SECMenuBarMessages::OnNcActivate(BOOL active)
{
    // When the frame loses activation, keyboard mode and any open popup are cancelled.
    if (!active)
        CancelMenu();
}

void SECMenuBarMessages::OpenSystemMenuFromKeyboard()
{
    if (m_pMenuBar->IsKeyboardMode())
        m_pMenuBar->EndTracking();
    m_bOpenFirstItem = TRUE;
    m_pMenuBar->OpenSystemMenu();
}

BOOL SECMenuBarMessages::OpenMnemonic(wchar_t ch)
{
    // Space and minus open the system menu; otherwise the matching button's popup opens. FALSE
    // when no button claims the character.
    if (ch == L' ' || ch == L'-') {
        OpenSystemMenuFromKeyboard();
        return TRUE;
    }
    int index = m_pMenuBar->FindMnemonic(ch);
    if (index < 0)
        return FALSE;
    m_bOpenFirstItem = TRUE;
    m_pMenuBar->DropMenuOf(index);
    return TRUE;
}

BOOL SECMenuBarMessages::IsF10Accelerator() const
{
    // Uses the application's main frame table and is TRUE only when F10 is bound with exactly the
    // modifiers held now, so that the accelerator wins over keyboard mode.
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr);
    if (!frame || !frame->m_hAccelTable)
        return FALSE;
    ACCEL entries[kMaxAccelerators];
    int count = CopyAcceleratorTableW(frame->m_hAccelTable, entries, kMaxAccelerators);
    BYTE modifiers = (KeyDown(VK_SHIFT) ? FSHIFT : 0) | (KeyDown(VK_CONTROL) ? FCONTROL : 0) | (KeyDown(VK_MENU) ? FALT : 0);
    for (int i = 0; i < count; ++i) {
        if ((entries[i].fVirt & FVIRTKEY) && entries[i].key == VK_F10 && (entries[i].fVirt & (FSHIFT | FCONTROL | FALT)) == modifiers)
            return TRUE;
    }
    return FALSE;
}

// Alt with a letter that a control of the active view claims as its mnemonic goes to the view.
BOOL SECMenuBarMessages::MnemonicOfActiveView(wchar_t ch) const
{
    CFrameWnd* frame = GetFrame();
    CView* view = frame ? frame->GetActiveView() : nullptr;
    if (!view)
        return FALSE;
    wchar_t upper = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    for (HWND child = ::GetWindow(view->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[256] = {};
        ::GetWindowTextW(child, text, 256);
        if (MnemonicOf(text) == upper && upper)
            return TRUE;
    }
    return FALSE;
}

BOOL SECMenuBarMessages::PreTranslateMessage(MSG* message)
{
    if (!m_pMenuBar || !m_pMenuBar->m_hWnd)
        return FALSE;
    bool alt = KeyDown(VK_MENU);
    WPARAM key = message->wParam;
    bool character = key < 0x3A || (key >= 0x41 && key <= 0x7A);
    if (alt && (message->message == WM_SYSKEYDOWN || message->message == WM_SYSCHAR) && character
        && MnemonicOfActiveView(static_cast<wchar_t>(key)))
        return FALSE;
    switch (message->message) {
    case WM_SYSKEYDOWN:
        // Alt or F10 pressed in keyboard mode leaves that mode, and m_bAltHandled makes the
        // matching key-up be eaten without entering it again.
        if ((key == VK_MENU || key == VK_F10) && m_pMenuBar->IsKeyboardMode()) {
            m_pMenuBar->EndTracking();
            m_bAltHandled = TRUE;
            return FALSE;
        }
        if (alt && key != VK_MENU)
            return OpenMnemonic(static_cast<wchar_t>(key));
        return FALSE;
    case WM_SYSKEYUP:
        // Eaten, so that the system's own menu mode never starts; Shift+F10 is the context menu's.
        if ((key != VK_MENU && key != VK_F10) || (key == VK_F10 && KeyDown(VK_SHIFT)))
            return FALSE;
        // std::exchange reads the flag and clears it in one step.
        if (std::exchange(m_bAltHandled, FALSE))
            return TRUE;
        if (m_pMenuBar->IsKeyboardMode())
            m_pMenuBar->EndTracking();
        else if (key == VK_F10 ? !IsF10Accelerator() : AltPressedAlone())
            m_pMenuBar->SetTrackedButton(m_pMenuBar->FirstVisibleMenuButton());
        return TRUE;
    case WM_SYSCOMMAND:
        if ((key & 0xFFF0) != SC_KEYMENU)
            return FALSE;
        OpenMnemonic(static_cast<wchar_t>(message->lParam));
        return TRUE;
    }
    return FALSE;
}

// ---- SECMenuBarFeature

SECMenuBarFeature::~SECMenuBarFeature()
{
    // If this object is the active one, the hooks are removed so that none of them reaches it
    // after it is gone.
    MenuHooks::Instance().Forget(this);
}

CFrameWnd* SECMenuBarFeature::GetFrame() const
{
    // FromHandlePermanent finds only an attached CWnd, and the dynamic_cast gives null when that
    // window is not a frame.
    return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(m_hWnd));
}

BOOL SECMenuBarFeature::PreTranslateMessage(MSG* message)
{
    // The bitmap plug-in sees the message only when the menu bar logic did not consume it.
    return SECMenuBarMessages::PreTranslateMessage(message) || SECBmpMenuPlugIn::PreTranslateMessage(message);
}

BOOL SECMenuBarFeature::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (!IsPluggedIn())
        return FALSE;
    if (message == SECMenuProdMessage()) {
        OnMenuProd();
        SetHandled(0);
        return TRUE;
    }
    switch (message) {
    case WM_NOTIFY:
        if (OnMenuBarNotify(reinterpret_cast<NMHDR*>(lParam), result)) {
            SetHandled(*result);
            return TRUE;
        }
        return FALSE;
    case WM_MENUSELECT:
        OnMenuSelect();
        break;
    case WM_INITMENUPOPUP:
        SECMenuBarMessages::OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        break;
    case WM_UNINITMENUPOPUP:
        OnUninitMenuPopup();
        break;
    case WM_SYSCOMMAND:
        // The menu key alone belongs to the bar's keyboard mode; Alt with a character opens the
        // popup it names (or the system menu).
        if ((wParam & 0xFFF0) == SC_KEYMENU && GetMenuBar()) {
            // An lParam of 0 is eaten without opening anything; a character is uppercased before
            // matching, and a failed match beeps.
            if (lParam && !OpenMnemonic(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(lParam)))))
                MessageBeep(0);
            SetHandled(0);
            return TRUE;
        }
        if (SECMenuBarMessages::OnSysCommand(static_cast<UINT>(wParam))) {
            SetHandled(0);
            return TRUE;
        }
        break;
    case WM_NCACTIVATE:
        OnNcActivate(static_cast<BOOL>(wParam));
        break;
    }
    // The bitmap menus see the rest (and WM_INITMENUPOPUP after the tracking).
    return SECBmpMenuPlugIn::OnWndMsg(message, wParam, lParam, result);
}
