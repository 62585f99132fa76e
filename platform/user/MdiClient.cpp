// The MDI client window ("MDICLIENT"): it creates, activates, maximises, arranges and destroys the
// document windows of a frame, lists them in the frame's window menu, and while a child is
// maximised puts the child's system menu and caption buttons into the frame's menu bar.

#include "platform/base/NeverDestroyed.h"
#include "platform/user/Mdi.h"
#include "platform/user/MdiLayout.h"
#include "platform/user/SystemClasses.h"
#include "platform/user/WindowTree.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SysColors.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace fln::user {
namespace {

constexpr int kMoreWindowsListId = 100;

struct ClientState {
    HWND client = nullptr;
    HWND frame = nullptr;
    HMENU windowMenu = nullptr;
    UINT firstId = 0;
    HWND active = nullptr;
    // Each element's window id is kept equal to firstId plus its position; ForgetChild renumbers
    // the rest when one leaves. The window menu's command ids are different: they are firstId plus
    // the position in `listed`, not the child's own id.
    std::vector<HWND> children;  // creation order; a child's id is firstId + its index
    // Rebuilt from scratch by RefreshWindowList. MdiFrameCommand maps a menu command firstId + k
    // back to listed[k].
    std::vector<HWND> listed;    // the children the window menu shows, in its order
    bool listSeparator = false;  // the separator before the list is ours
    HWND mergedChild = nullptr;  // the maximised child whose buttons are in the frame's menu bar
    HMENU mergedMenu = nullptr;  // the menu that holds them
    std::wstring frameTitle;     // the frame's own title
    bool titleMerged = false;    // the frame shows "title - [child]"
};

// One map serves every client in the process, keyed by the client's handle. An entry exists from
// WM_CREATE until WM_NCDESTROY. std::map nodes do not move, so a pointer to an entry stays valid
// until that entry is erased. Code that sends messages looks its entry up again afterwards,
// because those messages may have destroyed the client.
std::map<HWND, ClientState>& Clients()
{
    static NeverDestroyed<std::map<HWND, ClientState>> clients;
    return *clients;
}

// Returns null for any window without an entry, a null handle included.
ClientState* FindClient(HWND client)
{
    auto it = Clients().find(client);
    return it == Clients().end() ? nullptr : &it->second;
}

// Reserves room for the terminator, then shrinks to the count actually copied. If the text got
// shorter between the two calls, or the copy fails and returns 0, the result is trimmed or empty.
std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The values handed to the layout helpers: the caption plus sizing-frame height, and the minimised
// window's width and height.
MdiMetrics Metrics()
{
    return { GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CXMINIMIZED),
        GetSystemMetrics(SM_CYMINIMIZED) };
}

// Children in Z order, topmost first.
std::vector<HWND> ChildrenByZOrder(const ClientState& state)
{
    std::vector<HWND> ordered;
    // GW_CHILD then GW_HWNDNEXT walks the client's children from the top of the Z order down.
    // Windows the client has not registered, such as non-MDI children, are filtered out.
    for (HWND child = GetWindow(state.client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (std::find(state.children.begin(), state.children.end(), child) != state.children.end())
            ordered.push_back(child);
    }
    return ordered;
}

// Hidden or minimised children are never cascaded or tiled. Disabled ones are dropped only when
// the caller asks.
bool Arrangeable(HWND child, bool skipDisabled)
{
    return IsWindowVisible(child) && !IsIconic(child) && (!skipDisabled || IsWindowEnabled(child));
}

// ---- the child's system menu

HMENU MakeChildSystemMenu()
{
    // Given to each registered child that has no system menu of its own. Its items post the
    // standard SC_ commands.
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, SC_RESTORE, L"&Restore");
    AppendMenuW(menu, MF_STRING, SC_MOVE, L"&Move");
    AppendMenuW(menu, MF_STRING, SC_SIZE, L"&Size");
    AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
    AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_DEFAULT, SC_CLOSE, L"&Close\tCtrl+F4");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, SC_NEXTWINDOW, L"Nex&t\tCtrl+F6");
    return menu;
}

// ---- the maximised child in the frame's menu bar

constexpr UINT kMenuBarButtons[] = { SC_MINIMIZE, SC_RESTORE, SC_CLOSE };

HBITMAP ButtonPicture(UINT command)
{
    // Only called with the entries of kMenuBarButtons, so anything other than minimise or restore
    // gets the close picture.
    return command == SC_MINIMIZE ? HBMMENU_MBAR_MINIMIZE : command == SC_RESTORE ? HBMMENU_MBAR_RESTORE : HBMMENU_MBAR_CLOSE;
}

// Undoes MergeChildButtons. If the menu is no longer valid (for example, already destroyed), only
// the record is cleared.
void UnmergeChildButtons(ClientState& state)
{
    if (!state.mergedChild)
        return;
    if (IsMenu(state.mergedMenu)) {
        // Walks from the last item to the first, so removing by position never shifts an item not
        // yet visited. The system item is recognised only when its data names the merged child.
        // Button items are recognised by their bitmap alone.
        for (int i = GetMenuItemCount(state.mergedMenu) - 1; i >= 0; --i) {
            MENUITEMINFOW info { sizeof info };
            info.fMask = MIIM_BITMAP | MIIM_DATA;
            GetMenuItemInfoW(state.mergedMenu, static_cast<UINT>(i), TRUE, &info);
            bool systemItem = info.hbmpItem == HBMMENU_SYSTEM && info.dwItemData == reinterpret_cast<ULONG_PTR>(state.mergedChild);
            bool button = info.hbmpItem == HBMMENU_MBAR_MINIMIZE || info.hbmpItem == HBMMENU_MBAR_RESTORE || info.hbmpItem == HBMMENU_MBAR_CLOSE;
            if (systemItem || button)
                RemoveMenu(state.mergedMenu, static_cast<UINT>(i), MF_BYPOSITION); // the system menu stays the child's
        }
    }
    // Cleared even when the menu had gone, so a later merge starts fresh.
    state.mergedChild = nullptr;
    state.mergedMenu = nullptr;
    DrawMenuBar(state.frame);
}

// Does nothing when the same child is already merged into the current menu bar. Otherwise it first
// removes any earlier merge, possibly from an older menu, so the bar never holds two sets.
void MergeChildButtons(ClientState& state, HWND child)
{
    HMENU frameMenu = GetMenu(state.frame);
    if (state.mergedChild == child && state.mergedMenu == frameMenu)
        return;
    UnmergeChildButtons(state);
    // A frame with no menu gets nothing merged and is left with no merge recorded.
    if (!frameMenu)
        return;
    MENUITEMINFOW system { sizeof system };
    system.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_BITMAP | MIIM_DATA;
    system.fType = MFT_BITMAP;
    system.hSubMenu = GetSystemMenu(child, FALSE);
    system.hbmpItem = HBMMENU_SYSTEM;
    // The child's handle in the item data is what lets UnmergeChildButtons tell this item apart
    // from other HBMMENU_SYSTEM items.
    system.dwItemData = reinterpret_cast<ULONG_PTR>(child);
    InsertMenuItemW(frameMenu, 0, TRUE, &system);
    for (UINT command : kMenuBarButtons) {
        // Appended right-justified in the order minimise, restore, close.
        AppendMenuW(frameMenu, MF_BITMAP | MF_RIGHTJUSTIFY, command, reinterpret_cast<LPCWSTR>(ButtonPicture(command)));
    }
    state.mergedChild = child;
    state.mergedMenu = frameMenu;
    DrawMenuBar(state.frame);
}

// ---- the frame's title while a child is maximised

void UpdateFrameTitle(ClientState& state)
{
    // Only the active child counts. Another maximised child does not change the title.
    HWND maximized = state.active && IsZoomed(state.active) ? state.active : nullptr;
    // With nothing maximised and no merged title showing, the frame's text is left alone.
    if (!maximized && !state.titleMerged)
        return;
    // Example: a frame title "Editor" and a maximised child "a.txt" give "Editor - [a.txt]". A
    // child with an empty title gives just "Editor", yet titleMerged still becomes true.
    std::wstring title = state.frameTitle;
    if (maximized) {
        std::wstring childTitle = TextOf(maximized);
        if (!childTitle.empty())
            title += L" - [" + childTitle + L"]";
    }
    state.titleMerged = maximized != nullptr;
    // The default procedure stores the text itself; the frame's own procedure hears nothing.
    DefWindowProcW(state.frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
}

// ---- the window menu

void RemoveWindowList(ClientState& state)
{
    // Deletes by command id firstId through firstId + listed.size(). The extra id reaches the
    // "More Windows..." item, which is only present when listed.size() equals MDI_LISTED_CHILDREN.
    // Example: 9 listed children delete firstId..firstId+9.
    if (!IsMenu(state.windowMenu))
        return;
    for (size_t k = 0; k < state.listed.size() + 1; ++k)
        DeleteMenu(state.windowMenu, state.firstId + static_cast<UINT>(k), MF_BYCOMMAND);
    int count = GetMenuItemCount(state.windowMenu);
    // The separator is removed only when this code added it and it is still the last item in the
    // menu.
    if (state.listSeparator && count > 0 && (GetMenuState(state.windowMenu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(state.windowMenu, static_cast<UINT>(count - 1), MF_BYPOSITION);
    state.listSeparator = false;
    state.listed.clear();
}

// The first nine visible children in creation order; the active one takes the ninth place when it
// is not among them.
std::vector<HWND> ChildrenToList(const ClientState& state)
{
    // Example with nine as the limit: 12 visible children with the 11th active list the first
    // eight and then the 11th. The active child takes the last place even when it is itself
    // hidden.
    std::vector<HWND> visible;
    std::copy_if(state.children.begin(), state.children.end(), std::back_inserter(visible), [](HWND child) { return IsWindowVisible(child); });
    if (visible.size() <= MDI_LISTED_CHILDREN)
        return visible;
    std::vector<HWND> listed(visible.begin(), visible.begin() + MDI_LISTED_CHILDREN);
    if (state.active && std::find(listed.begin(), listed.end(), state.active) == listed.end())
        listed.back() = state.active;
    return listed;
}

// Always starts by removing the old entries, so the menu never holds two lists.
void RefreshWindowList(ClientState& state)
{
    RemoveWindowList(state);
    if (!IsMenu(state.windowMenu))
        return;
    std::vector<HWND> listed = ChildrenToList(state);
    if (listed.empty())
        return;
    // The separator is added only when the menu already has items of its own, so an empty window
    // menu gets no leading separator.
    if (GetMenuItemCount(state.windowMenu) > 0) {
        AppendMenuW(state.windowMenu, MF_SEPARATOR, 0, nullptr);
        state.listSeparator = true;
    }
    for (size_t k = 0; k < listed.size(); ++k) {
        // Labels read "&1 title", "&2 title" and so on, so digits 1 to 9 act as mnemonics. The
        // active child is checked.
        std::wstring text = L"&" + std::to_wstring(k + 1) + L" " + TextOf(listed[k]);
        UINT flags = MF_STRING | (listed[k] == state.active ? MF_CHECKED : MF_UNCHECKED);
        AppendMenuW(state.windowMenu, flags, state.firstId + static_cast<UINT>(k), text.c_str());
    }
    state.listed = listed;
    size_t visible = static_cast<size_t>(std::count_if(state.children.begin(), state.children.end(), [](HWND child) { return IsWindowVisible(child); }));
    // True only when ChildrenToList truncated the visible children.
    if (visible > listed.size())
        AppendMenuW(state.windowMenu, MF_STRING, state.firstId + MDI_LISTED_CHILDREN, L"&More Windows...");
}

// ---- activation

void Activate(ClientState& state, HWND child)
{
    // Re-activating the current child sends no messages and leaves the menu untouched.
    if (child == state.active)
        return;
    HWND client = state.client;
    // The previous child may already be destroyed; then nothing is sent to it.
    HWND previous = IsWindow(state.active) ? state.active : nullptr;
    // Inside ForgetChild the leaving child has already been erased, so this is false and its
    // maximised state is not passed on here; ForgetChild does that itself.
    bool previousStays = std::find(state.children.begin(), state.children.end(), previous) != state.children.end();
    bool carryMaximized = previousStays && child && IsZoomed(previous);
    // Set before any message is sent, so handlers that ask WM_MDIGETACTIVE already see the new
    // child.
    state.active = child;
    if (previous) {
        SendMessageW(previous, WM_NCACTIVATE, FALSE, 0);
        // As in Win32, wParam names the child losing activation and lParam the one gaining it.
        SendMessageW(previous, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(previous), reinterpret_cast<LPARAM>(child));
    }
    if (carryMaximized) {
        // Restore first, then maximise, so exactly one child stays maximised when activation moves
        // from a maximised child.
        ShowWindow(previous, SW_RESTORE);
        ShowWindow(child, SW_MAXIMIZE);
    }
    if (child) {
        // Raised to the top without Win32 activation. MDI activation here is carried only by the
        // messages that follow.
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The caption is drawn active only when the frame's top-level window is the active window.
        bool frameActive = GetActiveWindow() == GetAncestor(client, GA_ROOT);
        SendMessageW(child, WM_NCACTIVATE, frameActive, 0);
        SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(previous), reinterpret_cast<LPARAM>(child));
        HWND focus = GetFocus();
        // Focus is moved only when it is not already on the child or one of its descendants, so a
        // focused control inside the child keeps focus.
        if (frameActive && IsWindow(child) && focus != child && !IsChild(child, focus))
            SetFocus(child);
    }
    // The messages above may have destroyed the client, so the entry is looked up again instead of
    // using `state`.
    if (ClientState* current = FindClient(client)) {
        RefreshWindowList(*current);
        UpdateFrameTitle(*current);
    }
}

// The next child below `from` in Z order (which goes to the bottom), or the bottom one.
void ActivateNext(ClientState& state, HWND from, bool previous)
{
    // Only visible, enabled children take part.
    std::vector<HWND> ordered;
    for (HWND child : ChildrenByZOrder(state)) {
        if (IsWindowVisible(child) && IsWindowEnabled(child))
            ordered.push_back(child);
    }
    if (!from)
        from = state.active;
    // Fewer than two candidates, or a `from` that is not among them, leaves activation unchanged.
    if (ordered.size() < 2 || std::find(ordered.begin(), ordered.end(), from) == ordered.end())
        return;
    if (previous) {
        // The bottom child becomes active; Activate raises it to the top.
        Activate(state, ordered.back());
        return;
    }
    auto next = std::find(ordered.begin(), ordered.end(), from) + 1;
    HWND target = next == ordered.end() ? ordered.front() : *next;
    Activate(state, target);
    // Example: Z order A, B, C with A active. Next activates and raises B, then A goes to the
    // bottom, giving B, C, A. The next call picks C. Repeated calls therefore cycle through every
    // child.
    SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- creation and destruction

HWND CreateChild(ClientState& state, const MDICREATESTRUCTW& request)
{
    // Children overlap, so each clips the ones above it whatever its styles.
    DWORD style = request.style | WS_CHILD | WS_CLIPSIBLINGS;
    // Without MDIS_ALLCHILDSTYLES, the caption, frame, system menu, both boxes and visibility are
    // forced on.
    if (!(GetWindowLongW(state.client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
    // A new child opens maximised when asked to, or when the active child is maximised, so the
    // maximised state carries over.
    bool maximize = (style & WS_MAXIMIZE) || (state.active && IsZoomed(state.active));
    bool minimize = style & WS_MINIMIZE;
    // Both flags are stripped so the window is created at a normal size. They are applied
    // afterwards with ShowWindow, once the child is registered.
    style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    RECT client;
    GetClientRect(state.client, &client);
    // Cascade slots are computed for one more than the current count, and the last slot is where
    // the new child goes.
    std::vector<RECT> cascade = CascadeRects(static_cast<int>(state.children.size()) + 1, client, Metrics());
    const RECT& slot = cascade.back();
    // When x is CW_USEDEFAULT, both x and y come from the slot and request.y is ignored. In the
    // same way, cx decides for cy.
    int x = request.x == CW_USEDEFAULT ? slot.left : request.x;
    int y = request.x == CW_USEDEFAULT ? slot.top : request.y;
    int cx = request.cx == CW_USEDEFAULT ? slot.right - slot.left : request.cx;
    int cy = request.cx == CW_USEDEFAULT ? slot.bottom - slot.top : request.cy;
    // Example: with firstId 50000 and three children already, the new child's id is 50003.
    auto id = static_cast<UINT_PTR>(state.firstId + state.children.size());
    // Copied because creation sends the child messages that may destroy the client and erase its
    // entry.
    HWND clientWindow = state.client;
    HWND child = CreateWindowExW(WS_EX_MDICHILD | WS_EX_WINDOWEDGE, request.szClass, request.szTitle, style, x, y, cx, cy,
        clientWindow, reinterpret_cast<HMENU>(id), static_cast<HINSTANCE>(request.hOwner), const_cast<MDICREATESTRUCTW*>(&request));
    ClientState* current = FindClient(clientWindow);
    // On failure, or if the client vanished, the handle is returned without registering anything.
    if (!child || !current)
        return child;
    if (Window* object = FindWindowObject(child); object && !object->systemMenu)
        object->systemMenu = MakeChildSystemMenu();
    // Registered before ShowWindow, so the sizing path (MdiChildSized) already finds it when it is
    // maximised.
    current->children.push_back(child);
    if (minimize)
        ShowWindow(child, SW_MINIMIZE);
    else if (maximize)
        ShowWindow(child, SW_MAXIMIZE);
    // A hidden child is not activated, but the menu is still rebuilt.
    if (IsWindowVisible(child))
        Activate(*current, child);
    else
        RefreshWindowList(*current);
    return child;
}

// The child is being destroyed: it leaves the list, the others are renumbered, and the next one
// becomes active, maximised when this one was.
void ForgetChild(ClientState& state, HWND child)
{
    auto it = std::find(state.children.begin(), state.children.end(), child);
    if (it == state.children.end())
        return;
    // Read before the erase, while the child is still known.
    bool wasMaximized = IsZoomed(child);
    state.children.erase(it);
    for (size_t i = 0; i < state.children.size(); ++i)
        SetWindowLongPtrW(state.children[i], GWLP_ID, static_cast<LONG_PTR>(state.firstId + i));
    if (state.mergedChild == child)
        UnmergeChildButtons(state);
    // The topmost visible remaining child, or none, takes over.
    if (state.active == child) {
        HWND next = nullptr;
        for (HWND candidate : ChildrenByZOrder(state)) {
            if (IsWindowVisible(candidate)) {
                next = candidate;
                break;
            }
        }
        Activate(state, next); // the leaving child hears that it is no longer the active one
        // Activate does not carry the maximised state here (see previousStays), so it is applied
        // directly.
        if (next && wasMaximized && !IsZoomed(next))
            ShowWindow(next, SW_MAXIMIZE);
    }
    // Runs even when the leaving child was not active, because its menu entry must go.
    RefreshWindowList(state);
    UpdateFrameTitle(state);
}

// Windows moved into or out of the client with SetParent: an MDI child (WS_EX_MDICHILD) given
// to the client becomes one of its children, numbered after the others; one taken away leaves.
void SyncChildren(ClientState& state)
{
    std::vector<HWND> gone;
    // Collected first and forgotten afterwards, because ForgetChild erases from `children` while
    // the walk would still be using it.
    std::copy_if(state.children.begin(), state.children.end(), std::back_inserter(gone),
        [&](HWND child) { return GetAncestor(child, GA_PARENT) != state.client; });
    for (HWND child : gone)
        ForgetChild(state, child);
    // Newcomers are numbered in the order this walk meets them, which is Z order, topmost first.
    for (HWND child = GetWindow(state.client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_MDICHILD)
            || std::find(state.children.begin(), state.children.end(), child) != state.children.end())
            continue;
        SetWindowLongPtrW(child, GWLP_ID, static_cast<LONG_PTR>(state.firstId + state.children.size()));
        if (Window* object = FindWindowObject(child); object && !object->systemMenu)
            object->systemMenu = MakeChildSystemMenu();
        state.children.push_back(child);
    }
}

// ---- arranging

std::vector<HWND> ArrangeableChildren(const ClientState& state, bool skipDisabled)
{
    std::vector<HWND> result;
    // The result is in Z order, topmost first.
    for (HWND child : ChildrenByZOrder(state)) {
        if (Arrangeable(child, skipDisabled))
            result.push_back(child);
    }
    return result;
}

// The client less the rows of minimised children.
RECT AreaAboveIcons(const ClientState& state)
{
    RECT client;
    GetClientRect(state.client, &client);
    // Only visible minimised children count. Their rows times the icon height come off the bottom,
    // clamped so bottom never goes above top.
    int icons = static_cast<int>(std::count_if(state.children.begin(), state.children.end(), [](HWND child) { return IsWindowVisible(child) && IsIconic(child); }));
    client.bottom -= IconRows(icons, client, Metrics()) * Metrics().iconHeight;
    client.bottom = std::max(client.top, client.bottom);
    return client;
}

// Cascading and tiling act on restored windows, so a maximised active child is restored first.
void RestoreMaximized(ClientState& state)
{
    if (state.active && IsZoomed(state.active))
        ShowWindow(state.active, SW_RESTORE);
}

void ArrangeIcons(ClientState& state)
{
    RECT client;
    GetClientRect(state.client, &client);
    int slot = 0;
    // Slots are handed out in creation order. Hidden or non-minimised children use no slot, so the
    // icons stay packed from slot 0.
    for (HWND child : state.children) {
        if (!IsWindowVisible(child) || !IsIconic(child))
            continue;
        RECT r = IconSlot(slot++, client, Metrics());
        SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

BOOL Cascade(ClientState& state, WPARAM how)
{
    RestoreMaximized(state);
    std::vector<HWND> children = ArrangeableChildren(state, how & MDITILE_SKIPDISABLED);
    // FALSE tells the sender that nothing was arranged.
    if (children.empty())
        return FALSE;
    // The bottom window starts at the top left; the topmost ends the cascade.
    std::reverse(children.begin(), children.end());
    std::vector<RECT> rects = CascadeRects(static_cast<int>(children.size()), AreaAboveIcons(state), Metrics());
    for (size_t i = 0; i < children.size(); ++i) {
        const RECT& r = rects[i];
        // Each window is placed with HWND_TOP in turn, so the one placed last, which was
        // originally topmost, ends on top.
        SetWindowPos(children[i], HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
    }
    ArrangeIcons(state);
    return TRUE;
}

BOOL Tile(ClientState& state, WPARAM how)
{
    RestoreMaximized(state);
    std::vector<HWND> children = ArrangeableChildren(state, how & MDITILE_SKIPDISABLED);
    if (children.empty())
        return FALSE;
    // The third argument is true unless MDITILE_HORIZONTAL is set. Unlike Cascade, the Z order is
    // kept.
    std::vector<RECT> rects = TileRects(static_cast<int>(children.size()), AreaAboveIcons(state), !(how & MDITILE_HORIZONTAL));
    for (size_t i = 0; i < children.size(); ++i) {
        const RECT& r = rects[i];
        SetWindowPos(children[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ArrangeIcons(state);
    return TRUE;
}

// ---- menus

LRESULT SetMenus(ClientState& state, HMENU frameMenu, HMENU windowMenu)
{
    // The frame's previous menu is the reply to WM_MDISETMENU.
    HMENU old = GetMenu(state.frame);
    // Captured before UnmergeChildButtons clears it, so the buttons can be merged again into the
    // new bar.
    HWND merged = state.mergedChild;
    // A null frame menu, or the one already set, leaves the bar and its merged buttons in place.
    if (frameMenu && frameMenu != old) {
        UnmergeChildButtons(state);
        RemoveWindowList(state);
        SetMenu(state.frame, frameMenu);
    }
    // The list is taken out of the old window menu before switching, because RemoveWindowList
    // deletes from state.windowMenu.
    if (windowMenu && windowMenu != state.windowMenu) {
        RemoveWindowList(state);
        state.windowMenu = windowMenu;
    }
    // Skipped when the child stopped being maximised. MergeChildButtons does nothing when the
    // child is already merged into the current bar.
    if (merged && IsZoomed(merged))
        MergeChildButtons(state, merged);
    RefreshWindowList(state);
    return reinterpret_cast<LRESULT>(old);
}

// ---- "More Windows...": a dialog with every child in a list

struct MoreWindows {
    // The caller's client state; WM_INITDIALOG reads `active` from it to preselect a row.
    ClientState* state;
    // Snapshot of the visible children taken when the dialog opens. A list-box row's index equals
    // its index here.
    std::vector<HWND> children;
};

INT_PTR MoreWindowsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* data = reinterpret_cast<MoreWindows*>(lParam);
        // Controls are made here in pixels, because the template carries none.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, L"Select Window");
        HFONT font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        auto make = [&](LPCWSTR cls, LPCWSTR text, DWORD style, int id, RECT r) {
            HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left, r.top, r.right - r.left,
                r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            return control;
        };
        HWND list = make(L"ListBox", L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, kMoreWindowsListId, { 10, 10, 230, 170 });
        make(L"Button", L"OK", BS_DEFPUSHBUTTON, IDOK, { 50, 180, 125, 203 });
        make(L"Button", L"Cancel", BS_PUSHBUTTON, IDCANCEL, { 135, 180, 210, 203 });
        for (HWND child : data->children)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TextOf(child).c_str()));
        auto active = std::find(data->children.begin(), data->children.end(), data->state->active);
        SendMessageW(list, LB_SETCURSEL, active == data->children.end() ? 0 : static_cast<WPARAM>(active - data->children.begin()), 0);
        SetFocus(list);
        // FALSE tells the dialog manager that focus was already set, so the list keeps it.
        return FALSE;
    }
    case WM_COMMAND: {
        WORD id = LOWORD(wParam);
        // List notifications other than a double-click are ignored. A double-click acts like OK.
        if (id == kMoreWindowsListId && HIWORD(wParam) != LBN_DBLCLK)
            return FALSE;
        if (id == IDOK || id == kMoreWindowsListId)
            EndDialog(dialog, 1 + SendDlgItemMessageW(dialog, kMoreWindowsListId, LB_GETCURSEL, 0, 0));
        else if (id == IDCANCEL)
            EndDialog(dialog, 0);
        // TRUE is returned for every WM_COMMAND not filtered out above.
        return TRUE;
    }
    }
    return FALSE;
}

void ChooseFromAllWindows(ClientState& state)
{
    MoreWindows data { &state, {} };
    std::copy_if(state.children.begin(), state.children.end(), std::back_inserter(data.children), [](HWND child) { return IsWindowVisible(child); });
    // A template with no controls: the procedure makes them, in pixels.
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } empty { { WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 0, 0, 160, 140 }, 0, 0, 0 };
    // Kept because the modal loop may destroy the client and erase its entry while the dialog is
    // open.
    HWND client = state.client;
    INT_PTR chosen = DialogBoxIndirectParamW(nullptr, &empty.header, state.frame, MoreWindowsProcedure, reinterpret_cast<LPARAM>(&data));
    ClientState* current = FindClient(client);
    // The result must be positive, within the snapshot, and still name a live window before chosen
    // - 1 is used as an index.
    if (current && chosen > 0 && static_cast<size_t>(chosen) <= data.children.size() && IsWindow(data.children[static_cast<size_t>(chosen - 1)]))
        Activate(*current, data.children[static_cast<size_t>(chosen - 1)]);
}

// ---- the window procedure

LRESULT OnCreate(HWND client, const CREATESTRUCTW& create)
{
    // Without CLIENTCREATESTRUCT data, the client has no window menu and firstId 0.
    ClientState state;
    state.client = client;
    state.frame = create.hwndParent;
    if (auto* info = static_cast<const CLIENTCREATESTRUCT*>(create.lpCreateParams)) {
        state.windowMenu = info->hWindowMenu;
        state.firstId = info->idFirstChild;
    }
    // The frame's title at creation becomes the base of merged titles until MdiFrameRetitled
    // replaces it.
    state.frameTitle = TextOf(state.frame);
    Clients()[client] = state;
    return 0;
}

LRESULT OnSize(ClientState& state)
{
    // Re-maximising makes the maximised child fill the resized client.
    if (state.active && IsZoomed(state.active))
        ShowWindow(state.active, SW_MAXIMIZE); // follows the client's new size
    ArrangeIcons(state);
    return 0;
}

LRESULT ClientProcedure(HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the lookup, since the entry does not exist yet.
    if (message == WM_CREATE)
        return OnCreate(client, *reinterpret_cast<CREATESTRUCTW*>(lParam));
    ClientState* state = FindClient(client);
    // Messages for a window without an entry, such as those before WM_CREATE, go to the default
    // procedure.
    if (!state)
        return DefWindowProcW(client, message, wParam, lParam);
    auto childOf = [](WPARAM value) { return reinterpret_cast<HWND>(value); };
    // Before messages from WM_MDIDESTROY through WM_MDIREFRESHMENU (other than WM_MDIGETACTIVE),
    // windows moved in or out with SetParent are picked up. Syncing can send messages that destroy
    // the client, so the entry is looked up again.
    if (message >= WM_MDIDESTROY && message <= WM_MDIREFRESHMENU && message != WM_MDIGETACTIVE) {
        SyncChildren(*state);
        if (!(state = FindClient(client)))
            return 0;
    }
    switch (message) {
    case WM_NCDESTROY:
        // Erased before the default processing. From here on FindClient fails, so callers that
        // look the entry up again stop.
        Clients().erase(client);
        return DefWindowProcW(client, message, wParam, lParam);
    case WM_MDICREATE:
        return reinterpret_cast<LRESULT>(CreateChild(*state, *reinterpret_cast<const MDICREATESTRUCTW*>(lParam)));
    case WM_MDIDESTROY:
        // IsChild accepts any descendant of the client. The bookkeeping then happens when
        // WM_PARENTNOTIFY reports the destruction.
        if (IsChild(client, childOf(wParam)))
            DestroyWindow(childOf(wParam));
        return 0;
    case WM_MDIACTIVATE:
        // Handles the client does not know are ignored.
        if (std::find(state->children.begin(), state->children.end(), childOf(wParam)) != state->children.end())
            Activate(*state, childOf(wParam));
        return 0;
    case WM_MDINEXT:
        // A nonzero lParam asks for the previous child rather than the next.
        ActivateNext(*state, childOf(wParam), lParam != 0);
        return 0;
    case WM_MDIMAXIMIZE:
        ShowWindow(childOf(wParam), SW_MAXIMIZE);
        return 0;
    case WM_MDIRESTORE:
        ShowWindow(childOf(wParam), SW_RESTORE);
        return 0;
    case WM_MDICASCADE:
        return Cascade(*state, wParam);
    case WM_MDITILE:
        return Tile(*state, wParam);
    case WM_MDIICONARRANGE:
        ArrangeIcons(*state);
        return 0;
    case WM_MDIGETACTIVE:
        // lParam is an optional BOOL pointer that receives whether the active child is maximised.
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = state->active && IsZoomed(state->active);
        return reinterpret_cast<LRESULT>(state->active);
    case WM_MDISETMENU:
        return SetMenus(*state, reinterpret_cast<HMENU>(wParam), reinterpret_cast<HMENU>(lParam));
    case WM_MDIREFRESHMENU:
        RefreshWindowList(*state);
        return reinterpret_cast<LRESULT>(GetMenu(state->frame));
    case WM_PARENTNOTIFY:
        // lParam is the destroyed window. ForgetChild ignores windows it does not know.
        if (LOWORD(wParam) == WM_DESTROY)
            ForgetChild(*state, reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_SIZE:
        return OnSize(*state);
    case WM_SETFOCUS:
        // Focus given to the client passes on to the active child, unless that child is minimised.
        if (state->active && IsWindow(state->active) && !IsIconic(state->active))
            SetFocus(state->active);
        return 0;
    }
    return DefWindowProcW(client, message, wParam, lParam);
}

} // namespace

ATOM RegisterMdiClientClass()
{
    WNDCLASSEXW windowClass { sizeof windowClass };
    // CS_GLOBALCLASS lets any module in the process create the class by name.
    windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS;
    windowClass.lpfnWndProc = ClientProcedure;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_APPWORKSPACE + 1 follows the Win32 convention for using a system colour as the class
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_APPWORKSPACE + 1));
    windowClass.lpszClassName = L"MDIClient";
    return RegisterClassExW(&windowClass);
}

bool IsMdiClient(HWND window)
{
    // True only between the client's WM_CREATE and its WM_NCDESTROY.
    return FindClient(window) != nullptr;
}

HWND MdiClientOf(HWND child)
{
    // Only the direct parent counts, so a control inside a child has no client here.
    HWND parent = GetAncestor(child, GA_PARENT);
    return IsMdiClient(parent) ? parent : nullptr;
}

bool MdiChildCaptionActive(HWND child)
{
    ClientState* state = FindClient(MdiClientOf(child));
    // Uses the same test Activate uses when sending WM_NCACTIVATE.
    return state && state->active == child && GetActiveWindow() == GetAncestor(child, GA_ROOT);
}

void MdiChildSized(HWND client, HWND child, WPARAM sizeKind)
{
    ClientState* state = FindClient(client);
    if (!state || std::find(state->children.begin(), state->children.end(), child) == state->children.end())
        return;
    // A maximised child becomes active. Its buttons are merged only if, after Activate's messages,
    // the client still exists and the child is still active and maximised.
    if (sizeKind == SIZE_MAXIMIZED) {
        Activate(*state, child);
        if ((state = FindClient(client)) && state->active == child && IsZoomed(child))
            MergeChildButtons(*state, child);
    } else if (state->mergedChild == child) {
        UnmergeChildButtons(*state);
    }
    // Looked up again because the calls above send messages.
    if ((state = FindClient(client))) {
        if (sizeKind == SIZE_MINIMIZED)
            ArrangeIcons(*state);
        UpdateFrameTitle(*state);
    }
}

void MdiChildRetitled(HWND client, HWND child)
{
    if (ClientState* state = FindClient(client)) {
        // The whole list is rebuilt because every label includes a title. The frame's text changes
        // only for the active child.
        RefreshWindowList(*state);
        if (state->active == child)
            UpdateFrameTitle(*state);
    }
}

bool MdiFrameRetitled(HWND client, LPCWSTR title)
{
    ClientState* state = FindClient(client);
    if (!state)
        return false;
    // A null title is stored as empty.
    state->frameTitle = title ? title : L"";
    // Returns true only when it has written the merged title to the frame itself.
    if (!state->titleMerged)
        return false;
    UpdateFrameTitle(*state);
    return true;
}

bool MdiFrameCommand(HWND client, UINT id)
{
    ClientState* state = FindClient(client);
    if (!state)
        return false;
    // Ids firstId through firstId + MDI_LISTED_CHILDREN belong to the window menu; the last one is
    // "More Windows...".
    bool listed = id >= state->firstId && id <= state->firstId + MDI_LISTED_CHILDREN;
    if (!listed) {
        // The maximised child's system menu and buttons in the frame's menu bar.
        HWND maximized = state->active && IsZoomed(state->active) ? state->active : nullptr;
        // Ids from 0xF000 up are in the SC_ range. The low four bits are cleared before
        // forwarding, as Win32 reserves them in WM_SYSCOMMAND.
        if (id < 0xF000 || !maximized)
            return false;
        SendMessageW(maximized, WM_SYSCOMMAND, id & 0xFFF0, 0);
        return true;
    }
    // Example: id firstId + 2 names listed[2]. An index past the current list returns false.
    size_t index = id - state->firstId;
    if (index == MDI_LISTED_CHILDREN) {
        ChooseFromAllWindows(*state);
        return true;
    }
    if (index >= state->listed.size())
        return false;
    HWND child = state->listed[index];
    // A minimised child is restored before activation so it opens as a window.
    if (IsIconic(child))
        ShowWindow(child, SW_RESTORE);
    Activate(*state, child);
    return true;
}

} // namespace fln::user

using namespace fln::user;

HWND CreateMDIWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
    HWND client, HINSTANCE instance, LPARAM param)
{
    // Fields in MDICREATESTRUCTW order: szClass, szTitle, hOwner, x, y, cx, cy, style, lParam. The
    // reply to WM_MDICREATE is the new child, or null when creation failed.
    MDICREATESTRUCTW request { className, windowName, instance, x, y, width, height, style, param };
    return reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&request)));
}
