// Window classes, creating and destroying windows, the tree, positions and show states.

#include "platform/base/NeverDestroyed.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/SystemClasses.h"
#include "platform/user/WindowIcons.h"
#include "platform/user/WindowTree.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <unistd.h>

namespace fln::user {
namespace {

// The registry of every registered class, in registration order. Each lookup scans it from the
// front, so the first class that matches a name or atom is the one returned.
std::vector<std::shared_ptr<WindowClass>>& Classes()
{
    static NeverDestroyed<std::vector<std::shared_ptr<WindowClass>>> classes;
    return *classes;
}

// Each RegisterClassExW call takes the next value from here. Nothing ever lowers it, so an atom
// freed by UnregisterClassW is not handed out again.
ATOM g_nextAtom = 0xC000;

// Compares the two names without regard to case, one character at a time through towlower, and
// fails on a null b. Both names must end at the same place. For example, "Edit" against L"EDIT"
// matches, while "Edit" against L"Edi" stops when b runs out at i = 3; since 3 is not 4, it fails.
bool SameName(const std::wstring& a, LPCWSTR b)
{
    if (!b)
        return false;
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return i == a.size() && !b[i];
}

std::shared_ptr<WindowClass> FindRegisteredClass(LPCWSTR name)
{
    if (!name)
        return nullptr;
    for (auto& windowClass : Classes()) {
        // An integer resource name is taken as an atom and compared with the class's atom. A
        // string is compared with the class name, ignoring case.
        if (IS_INTRESOURCE(name) ? windowClass->atom == reinterpret_cast<ULONG_PTR>(name) : SameName(windowClass->name, name))
            return windowClass;
    }
    return nullptr;
}

// A registered class, or a system control class registered now on its first use.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name)
{
    if (auto windowClass = FindRegisteredClass(name))
        return windowClass;
    // Asks the system control code to register a class of this name. The search runs again
    // afterwards, because registering makes a new entry in Classes().
    if (!RegisterSystemClass(name))
        return nullptr;
    auto windowClass = FindRegisteredClass(name);
    if (windowClass)
        windowClass->isSystem = true; // never unregistered
    return windowClass;
}

// Notifies each ancestor in turn with the event in the low word, the child's id in the high word
// and the child handle in lParam. The walk ends after the first ancestor that is top-level or has
// WS_EX_NOPARENTNOTIFY; that ancestor still gets the message. Each parent is looked up again by
// handle, so a parent destroyed by an earlier notification ends the walk.
void SendParentNotify(Window& window, UINT event)
{
    if (!window.IsChild() || (window.exStyle & WS_EX_NOPARENTNOTIFY))
        return;
    HWND current = window.parent;
    while (Window* parent = FindWindowObject(current)) {
        SendToWindow(*parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(window.id)), reinterpret_cast<LPARAM>(window.handle));
        if (!parent->IsChild() || (parent->exStyle & WS_EX_NOPARENTNOTIFY))
            break;
        current = parent->parent;
    }
}

RECT DefaultTopLevelRect(int x, int y, int width, int height)
{
    RECT r;
    // When x is CW_USEDEFAULT, the y that was passed is ignored. The first window lands at
    // work.left + 64. The third (cascade = 2) lands 48 pixels further right and down. The ninth
    // wraps back to the start, because of the % 8.
    if (x == CW_USEDEFAULT) {
        // Cascaded from the top left of the work area, clear of the desktop's panels.
        static int cascade = 0;
        RECT work {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        x = work.left + 64 + 24 * (cascade % 8);
        y = work.top + 64 + 24 * (cascade++ % 8);
    }
    if (width == CW_USEDEFAULT)
        width = 640, height = 480;
    SetRect(&r, x, y, x + width, y + height);
    return r;
}

// Builds the parameters for the display's window from the window's screen rectangle and styles.
// The owner's native window is passed only when the owner handle still finds a window.
void CreateNative(Window& window, SIZE minimumSize)
{
    Display& display = CurrentDisplay();
    NativeWindowParams params;
    params.bounds = window.rect;
    params.minimumSize = minimumSize;
    // Captioned popups (dialogs, floating bars) are the window manager's to stack and focus;
    // menus, tips and drop-down lists are not.
    bool captioned = (window.style & WS_CAPTION) == WS_CAPTION;
    params.popup = ((window.style & WS_POPUP) || (window.exStyle & WS_EX_TOOLWINDOW)) && !captioned;
    if (Window* owner = FindWindowObject(window.owner))
        params.owner = owner->native;
    params.topmost = window.exStyle & WS_EX_TOPMOST;
    params.title = window.text;
    window.native = display.CreateNativeWindow(params);
    PublishIcons(window);
}

} // namespace

void RecreateNative(Window& window)
{
    // An empty minimum size is passed here, so the new native window has no minimum size.
    CreateNative(window, {});
    Display& display = CurrentDisplay();
    if (!window.native)
        return;
    // Shape, then minimised or maximised state, then visibility are put back in that order. A
    // hidden window stops before it is shown or drawn.
    if (window.shape)
        display.SetNativeShape(window.native, window.shape->rects());
    if (window.style & WS_MINIMIZE)
        display.SetNativeState(window.native, NativeWindowState::Minimized);
    else if (window.style & WS_MAXIMIZE)
        display.SetNativeState(window.native, NativeWindowState::Maximized);
    if (!(window.style & WS_VISIBLE))
        return;
    // The native window takes focus only if this window is the active one. The full window area is
    // then presented, so the backing surface's pixels fill the new native window.
    display.ShowNativeWindow(window.native, true, GetActiveWindow() == window.handle);
    PresentWindow(window, { 0, 0, window.Width(), window.Height() });
}

namespace {
void ComputeClient(Window& window)
{
    RECT r { 0, 0, window.Width(), window.Height() };
    RECT screen = window.rect;
    // With FALSE, WM_NCCALCSIZE gets the window rectangle in its own coordinates (screen for
    // top-level windows, parent client for children), and the procedure shrinks it to the client
    // area. For example, rect (100,100,500,400) answered with (104,130,496,396) gives client
    // (4,30,396,296) in window coordinates.
    SendToWindow(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&screen));
    r = screen;
    OffsetRect(&r, -window.rect.left, -window.rect.top);
    // Clamped, so a procedure that returns an inverted rectangle leaves an empty client area
    // rather than a negative one.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    window.client = r;
}

// WM_DESTROY goes to the parent before its children, top-down through the tree. The child list is
// copied because a handler may change the original while the walk goes on.
void SendDestroyMessages(HWND handle)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return;
    SendToWindow(*window, WM_DESTROY, 0, 0);
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        SendDestroyMessages(child);
}

// Frees bottom-up: descendants receive WM_NCDESTROY and leave the tree before their parent does.
// The window is looked up again after WM_NCDESTROY and ForgetWindowState, since either may already
// have removed it.
void FreeWindowTree(HWND handle)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return;
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        FreeWindowTree(child);
    SendToWindow(*window, WM_NCDESTROY, 0, 0);
    ForgetWindowState(handle);
    window = FindWindowObject(handle);
    if (!window)
        return;
    if (window->native) {
        CurrentDisplay().DestroyNativeWindow(window->native);
        // The surface is null until the window is first drawn; cairo_surface_destroy does nothing
        // for a null surface.
        cairo_surface_destroy(window->surface);
        window->surface = nullptr;
    }
    // Only top-level windows hold a menu bar here. A child keeps its id in id, not in menu.
    if (window->menu && window->IsTopLevel())
        DestroyMenu(window->menu);
    if (window->systemMenu)
        DestroyMenu(window->systemMenu);
    // Unlinks a child from its parent's list before the object itself is dropped from the tree.
    if (Window* parent = window->IsChild() ? FindWindowObject(window->parent) : nullptr)
        std::erase(parent->children, handle);
    WindowTree::Instance().Remove(handle);
}

} // namespace

// Both run once, on the first call to CreateWindowObject, through the static initialiser there.
void InstallWindowedMessageBoxes();
void InstallWindowedOutsideWaits();

HWND CreateWindowObject(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parentHandle, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    // Once there are windows, message boxes of the layers below show as windows too, and their
    // waits for another program keep the windows shown.
    static const bool installed = (InstallWindowedMessageBoxes(), InstallWindowedOutsideWaits(), true);
    (void)installed;
    auto windowClass = FindClass(className);
    if (!windowClass)
        return nullptr;
    WindowTree& tree = WindowTree::Instance();
    Window* parent = tree.Find(parentHandle);
    // A child needs a parent that exists. A top-level window with an unknown parent handle is
    // still made, just without an owner.
    if ((style & WS_CHILD) && !parent)
        return nullptr;

    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    // WS_VISIBLE is held back, so the window stays hidden through all its creation messages. The
    // ShowWindow at the end shows it if the caller asked for it.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->instance = instance;
    window->thread = std::this_thread::get_id();
    // A negative cbWndExtra gives no extra bytes at all.
    window->extraBytes.resize(static_cast<size_t>(std::max(0, windowClass->windowExtraBytes)));
    // A name given as an integer resource leaves the window text empty.
    if (windowName && !IS_INTRESOURCE(windowName))
        window->text = windowName;
    if (style & WS_CHILD) {
        window->parent = parentHandle;
        window->id = reinterpret_cast<UINT_PTR>(menuOrId);
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
        SetRect(&window->rect, x, y, x + width, y + height);
    } else {
        // The owner is the top-level window of the given parent. Passing a child as parent
        // therefore makes that child's top-level window the owner.
        if (parent)
            window->owner = tree.TopLevelOf(*parent).handle;
        window->menu = menuOrId;
        window->style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP))
            window->style |= WS_CAPTION; // an overlapped window always has a caption
        window->rect = DefaultTopLevelRect(x, y, width, height);
    }
    window->normalRect = window->rect;
    // The tree takes ownership here. From now on, created is looked up again after every message,
    // because any handler may destroy the window and free the object.
    HWND handle = tree.Add(std::move(window));
    Window* created = tree.Find(handle);
    // A child is appended, which puts it at the bottom. A top-level window is put at the front,
    // which makes it topmost.
    if (created->IsChild())
        parent->children.push_back(handle); // new children go to the bottom of the order
    else
        tree.TopLevels().insert(tree.TopLevels().begin(), handle);

    CREATESTRUCTW create {};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menuOrId;
    create.hwndParent = parentHandle;
    create.x = created->rect.left;
    create.y = created->rect.top;
    create.cx = created->Width();
    create.cy = created->Height();
    // The structure carries the style as passed, WS_VISIBLE included, not the style stored on the
    // window.
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;


    // A creation hook sees the window first (and may subclass it or refuse it).
    if (HasHooks(WH_CBT)) {
        // The insert-after handle matches where the window was just placed: HWND_BOTTOM for a
        // child and HWND_TOP for a top-level window.
        CBT_CREATEWNDW cbt { &create, created->IsChild() ? HWND_BOTTOM : HWND_TOP };
        // A nonzero hook answer refuses the window. It has had no message and no native window
        // yet, so it only needs unlinking from its siblings and removing from the tree.
        if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(handle), reinterpret_cast<LPARAM>(&cbt))) {
            // Refused before its first message: it goes without a word.
            if (Window* refused = tree.Find(handle)) {
                std::erase(tree.SiblingsOf(*refused), handle);
                tree.Remove(handle);
            }
            return nullptr;
        }
        if ((created = tree.Find(handle)) == nullptr)
            return nullptr;
    }
    SIZE minimumSize {}; // of a sizable top-level window
    // Overlapped windows and sizable top-level windows ask their procedure for size limits. The
    // system metrics are the defaults it can change.
    if (created->IsTopLevel() && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) {
        MINMAXINFO info {};
        info.ptMaxTrackSize = { GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK) };
        info.ptMinTrackSize = { GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK) };
        SendToWindow(*created, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if ((created = tree.Find(handle)) == nullptr)
            return nullptr;
        // A sizable or overlapped window starts no larger than it could be sized by hand.
        RECT& r = created->rect;
        // The width and height are clamped to the maximum track size, and the left and top edges
        // stay where they are. For example, a width of 3000 with ptMaxTrackSize.x = 1940 becomes
        // 1940.
        r.right = r.left + std::min<LONG>(r.right - r.left, info.ptMaxTrackSize.x);
        r.bottom = r.top + std::min<LONG>(r.bottom - r.top, info.ptMaxTrackSize.y);
        created->normalRect = r;
        create.cx = created->Width();
        create.cy = created->Height();
        // Only a WS_THICKFRAME window passes a minimum size on to its native window.
        if (style & WS_THICKFRAME)
            minimumSize = { info.ptMinTrackSize.x, info.ptMinTrackSize.y };
    }
    // A FALSE answer to WM_NCCREATE ends creation. The window is freed with WM_NCDESTROY alone and
    // never receives WM_DESTROY.
    if (!SendToWindow(*created, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        FreeWindowTree(handle); // WM_NCDESTROY only: the window never got WM_CREATE
        return nullptr;
    }
    if ((created = tree.Find(handle)) == nullptr)
        return nullptr;
    created->created = true;
    // The native window is made after WM_NCCREATE has been accepted and before WM_NCCALCSIZE and
    // WM_CREATE, so those handlers can already reach it.
    if (created->IsTopLevel())
        CreateNative(*created, minimumSize);
    ComputeClient(*created);
    // A WM_CREATE answer of -1 tears the window down fully: WM_DESTROY top-down, then WM_NCDESTROY
    // bottom-up.
    if (SendToWindow(*created, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        SendDestroyMessages(handle);
        FreeWindowTree(handle);
        return nullptr;
    }
    if ((created = tree.Find(handle)) == nullptr)
        return nullptr;
    // The client width and height are cut to 16 bits each by the WORD casts.
    SendToWindow(*created, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(created->client.right - created->client.left), static_cast<WORD>(created->client.bottom - created->client.top)));
    // WM_MOVE reports the client origin: window origin plus client offset. That is screen
    // coordinates for a top-level window and parent client coordinates for a child. For example,
    // rect.left 100 plus client.left 4 gives 104.
    SendToWindow(*created, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(created->rect.left + created->client.left), static_cast<WORD>(created->rect.top + created->client.top)));
    if ((created = tree.Find(handle)) == nullptr)
        return nullptr;
    // The parent chain hears of the new child only after the child has its size and position.
    SendParentNotify(*created, WM_CREATE);
    if (!IsWindow(handle))
        return nullptr;
    if (style & WS_VISIBLE)
        ShowWindow(handle, created->IsChild() || (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    // A handler may have destroyed the window while it was being shown, which gives null here as
    // well.
    return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindowObject(HWND handle)
{
    WindowTree& tree = WindowTree::Instance();
    Window* window = tree.Find(handle);
    // An unknown handle gives FALSE. A window already being destroyed gives TRUE without a second
    // teardown, which stops re-entrant DestroyWindow calls from handlers.
    if (!window || window->destroying)
        return window != nullptr;
    if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(handle), 0))
        return FALSE; // the hook keeps the window
    if (!(window = tree.Find(handle)))
        return TRUE;
    // The flag is set before owned windows are destroyed, so a handler of theirs that destroys
    // this owner again returns at once.
    window->destroying = true;
    // Owned windows go first.
    std::vector<HWND> owned;
    // Owned windows are gathered first and destroyed afterwards, because destroying them changes
    // the top-level list being scanned.
    for (HWND topLevel : tree.TopLevels()) {
        Window* candidate = tree.Find(topLevel);
        if (candidate && candidate->owner == handle)
            owned.push_back(topLevel);
    }
    for (HWND ownedHandle : owned)
        DestroyWindowObject(ownedHandle);
    if (!(window = tree.Find(handle)))
        return TRUE;
    SendParentNotify(*window, WM_DESTROY);
    // The window is hidden without activation before any destroy message, so its handlers run with
    // it off the screen.
    if (IsWindowVisible(handle))
        SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // Activation passes to the owner only if the owner is visible; otherwise no window is left
    // active.
    if (GetActiveWindow() == handle) {
        Window* ownerWindow = tree.Find(window->owner);
        SetActiveWindow(ownerWindow && IsWindowVisible(ownerWindow->handle) ? ownerWindow->handle : nullptr);
    }
    SendDestroyMessages(handle);
    FreeWindowTree(handle);
    return TRUE;
}

} // namespace fln::user

using namespace fln::user;

ATOM RegisterClassExW(const WNDCLASSEXW* info)
{
    // A class needs a name and a procedure.
    if (!info || !info->lpszClassName || !info->lpfnWndProc)
        return 0;
    // A duplicate string name fails. A name given as an integer is stored as an empty name, and
    // the class always gets a new atom from g_nextAtom.
    if (!IS_INTRESOURCE(info->lpszClassName) && FindRegisteredClass(info->lpszClassName))
        return 0; // ERROR_CLASS_ALREADY_EXISTS
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = IS_INTRESOURCE(info->lpszClassName) ? std::wstring() : std::wstring(info->lpszClassName);
    windowClass->atom = g_nextAtom++;
    windowClass->style = info->style;
    windowClass->procedure = info->lpfnWndProc;
    windowClass->classExtraBytes = info->cbClsExtra;
    windowClass->windowExtraBytes = info->cbWndExtra;
    windowClass->instance = info->hInstance;
    windowClass->icon = info->hIcon;
    windowClass->smallIcon = info->hIconSm;
    windowClass->cursor = info->hCursor;
    windowClass->background = info->hbrBackground;
    if (info->lpszMenuName && !IS_INTRESOURCE(info->lpszMenuName))
        windowClass->menuName = info->lpszMenuName;
    // A negative cbClsExtra gives no class extra bytes.
    windowClass->extraBytes.resize(static_cast<size_t>(std::max(0, info->cbClsExtra)));
    Classes().push_back(windowClass);
    return windowClass->atom;
}

ATOM RegisterClassW(const WNDCLASSW* info)
{
    if (!info)
        return 0;
    // A small icon is set only through RegisterClassExW, so it is null here.
    WNDCLASSEXW ex { sizeof(WNDCLASSEXW), info->style, info->lpfnWndProc, info->cbClsExtra, info->cbWndExtra, info->hInstance,
        info->hIcon, info->hCursor, info->hbrBackground, info->lpszMenuName, info->lpszClassName, nullptr };
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    auto windowClass = FindRegisteredClass(className);
    // Both the instance and system classes are ignored, since system classes are always refused.
    if (!windowClass || windowClass->isSystem)
        return FALSE;
    // A class in use by a window stays.
    for (HWND topLevel : WindowTree::Instance().TopLevels()) {
        Window* window = FindWindowObject(topLevel);
        if (window && window->windowClass == windowClass)
            return FALSE;
    }
    std::erase(Classes(), windowClass);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* info)
{
    // FindClass may register a system class on this call. The menu name comes back null, and
    // lpszClassName is the caller's own pointer.
    auto windowClass = FindClass(className);
    if (!windowClass || !info)
        return FALSE;
    *info = { sizeof(WNDCLASSEXW), windowClass->style, windowClass->procedure, windowClass->classExtraBytes,
        windowClass->windowExtraBytes, windowClass->instance, windowClass->icon, windowClass->cursor, windowClass->background,
        nullptr, className, windowClass->smallIcon };
    // The atom is nonzero, so it reads as TRUE.
    return windowClass->atom;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* info)
{
    WNDCLASSEXW ex {};
    if (!info || !GetClassInfoExW(instance, className, &ex))
        return FALSE;
    *info = { ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon, ex.hCursor, ex.hbrBackground, nullptr, className };
    return TRUE;
}

int GetClassNameW(HWND handle, LPWSTR buffer, int length)
{
    Window* window = FindWindowObject(handle);
    if (!window || !buffer || length <= 0)
        return 0;
    // The copy is cut to fit and always null-terminated. For example, "Button" in a buffer of
    // length 4 copies "But" and returns 3.
    int count = std::min<int>(static_cast<int>(window->windowClass->name.size()), length - 1);
    std::copy_n(window->windowClass->name.begin(), count, buffer);
    buffer[count] = 0;
    return count;
}

ULONG_PTR GetClassLongPtrW(HWND handle, int index)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return 0;
    auto& windowClass = *window->windowClass;
    // Only these four indexes are read; any other gives 0. The values belong to the class, so they
    // are shared by every window of that class.
    switch (index) {
    case GCL_STYLE: return windowClass.style;
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(windowClass.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(windowClass.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(windowClass.icon);
    }
    return 0;
}

ULONG_PTR SetClassLongPtrW(HWND handle, int index, LONG_PTR value)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return 0;
    auto& windowClass = *window->windowClass;
    // The old value is read before the change. An index not listed returns 0 and changes nothing.
    ULONG_PTR previous = GetClassLongPtrW(handle, index);
    switch (index) {
    case GCL_STYLE: windowClass.style = static_cast<UINT>(value); break;
    case GCLP_HBRBACKGROUND: windowClass.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: windowClass.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: windowClass.icon = reinterpret_cast<HICON>(value); break;
    default: return 0;
    }
    return previous;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    return CreateWindowObject(exStyle, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}

BOOL DestroyWindow(HWND window)
{
    return DestroyWindowObject(window);
}

BOOL IsWindow(HWND window)
{
    return FindWindowObject(window) != nullptr;
}

BOOL IsWindowVisible(HWND handle)
{
    Window* window = FindWindowObject(handle);
    // The window and every ancestor must have WS_VISIBLE.
    return window && WindowTree::Instance().IsVisible(*window);
}

BOOL IsWindowEnabled(HWND handle)
{
    Window* window = FindWindowObject(handle);
    return window && !(window->style & WS_DISABLED);
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return FALSE;
    // Returns the previous disabled state. A call that changes nothing returns early and sends no
    // WM_ENABLE. For example, enabling an enabled window gives wasDisabled false, which equals
    // !TRUE, so it returns FALSE.
    bool wasDisabled = window->style & WS_DISABLED;
    if (wasDisabled == !enable)
        return wasDisabled;
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        // Disabling takes focus away from the window or any of its descendants, and releases its
        // mouse capture.
        if (GetFocus() == handle || IsChild(handle, GetFocus()))
            SetFocus(nullptr);
        if (GetCapture() == handle)
            ReleaseCapture();
    }
    SendToWindow(*window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsChild(HWND parentHandle, HWND handle)
{
    Window* window = FindWindowObject(handle);
    // Only the parent chain is walked, stopping at the top-level window. Owners don't count, and a
    // window is not its own child.
    while (window && window->IsChild()) {
        if (window->parent == parentHandle)
            return TRUE;
        window = FindWindowObject(window->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND handle)
{
    Window* window = FindWindowObject(handle);
    return window && (window->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND handle)
{
    Window* window = FindWindowObject(handle);
    return window && (window->style & WS_MAXIMIZE);
}

HWND GetParent(HWND handle)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return nullptr;
    // A top-level window answers with its owner.
    return window->IsChild() ? window->parent : window->owner;
}

HWND SetParent(HWND handle, HWND newParent)
{
    WindowTree& tree = WindowTree::Instance();
    Window* window = tree.Find(handle);
    Window* parent = tree.Find(newParent);
    // Unknown windows fail. So does a window made its own parent, or a move under one of its own
    // descendants, which would make a cycle.
    if (!window || (newParent && !parent) || handle == newParent || IsChild(handle, newParent))
        return nullptr;
    // Child windows move between parents; a window does not change between top level and child.
    if (!window->IsChild() || !parent)
        return nullptr;
    HWND previous = window->parent;
    // A visible window is hidden during the move and shown again without activation. It goes to
    // the top of its new parent's children, keeping the same rect, now read against the new
    // parent's client area.
    bool visible = window->style & WS_VISIBLE;
    if (visible)
        ShowWindow(handle, SW_HIDE);
    std::erase(tree.SiblingsOf(*window), handle);
    window->parent = newParent;
    parent->children.insert(parent->children.begin(), handle);
    if (visible)
        ShowWindow(handle, SW_SHOWNA);
    return previous;
}

HWND GetDesktopWindow()
{
    // A handle no window has: its rectangle is the screen (see GetWindowRect).
    return reinterpret_cast<HWND>(0x10000);
}

HWND GetAncestor(HWND handle, UINT flags)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        // A top-level window's parent is reported as the desktop handle.
        return window->IsChild() ? window->parent : GetDesktopWindow();
    case GA_ROOT:
        return WindowTree::Instance().TopLevelOf(*window).handle;
    case GA_ROOTOWNER: {
        Window* root = &WindowTree::Instance().TopLevelOf(*window);
        // From the top-level root, the owner chain is followed until an owner handle finds no
        // window.
        while (Window* owner = FindWindowObject(root->owner))
            root = owner;
        return root->handle;
    }
    }
    return nullptr;
}

HWND GetWindow(HWND handle, UINT relation)
{
    WindowTree& tree = WindowTree::Instance();
    Window* window = tree.Find(handle);
    if (!window)
        return nullptr;
    if (relation == GW_OWNER)
        return window->IsChild() ? nullptr : window->owner;
    // The first child in the list is the topmost.
    if (relation == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    auto& siblings = tree.SiblingsOf(*window);
    auto it = std::ranges::find(siblings, handle);
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // Siblings are listed topmost first, so GW_HWNDNEXT is the sibling just below and GW_HWNDPREV
    // the one just above.
    case GW_HWNDNEXT: return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it != siblings.begin() ? *(it - 1) : nullptr;
    }
    return nullptr;
}

HWND GetTopWindow(HWND handle)
{
    // A null handle asks for the topmost top-level window.
    if (!handle) {
        auto& topLevels = WindowTree::Instance().TopLevels();
        return topLevels.empty() ? nullptr : topLevels.front();
    }
    return GetWindow(handle, GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window* window = FindWindowObject(dialog);
    if (!window)
        return nullptr;
    // Only direct children are searched, in z-order, and the first with a matching id wins. Ids
    // are compared after narrowing to int.
    for (HWND child : window->children) {
        Window* candidate = FindWindowObject(child);
        if (candidate && static_cast<int>(candidate->id) == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND handle)
{
    Window* window = FindWindowObject(handle);
    // A top-level window gives 0 whatever its id field holds.
    return window && window->IsChild() ? static_cast<int>(window->id) : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    // Only top-level windows are searched, topmost first. A null class or name matches any. The
    // class name is compared without regard to case, the window text exactly.
    for (HWND handle : WindowTree::Instance().TopLevels()) {
        Window* window = FindWindowObject(handle);
        if (!window)
            continue;
        if (className && !(IS_INTRESOURCE(className) ? window->windowClass->atom == reinterpret_cast<ULONG_PTR>(className) : SameName(window->windowClass->name, className)))
            continue;
        if (windowName && window->text != windowName)
            continue;
        return handle;
    }
    return nullptr;
}

namespace {
// Children before their own children, in z-order; false once the callback asks to stop.
bool EnumDescendants(HWND parent, WNDENUMPROC callback, LPARAM data)
{
    Window* window = FindWindowObject(parent);
    // The children are copied, so a callback that adds or destroys windows does not disturb the
    // loop. A child destroyed meanwhile is skipped.
    std::vector<HWND> children = window ? window->children : std::vector<HWND> {};
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        // Each child is reported before its own descendants (depth-first). A FALSE from the
        // callback anywhere stops the whole walk.
        if (!callback(child, data) || !EnumDescendants(child, callback, data))
            return false;
    }
    return true;
}
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data)
{
    // The parent itself is never passed to the callback.
    if (!FindWindowObject(parent) || !callback)
        return FALSE;
    return EnumDescendants(parent, callback, data);
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM data)
{
    // A copy, so callbacks may create or destroy top-level windows while the list is walked.
    std::vector<HWND> topLevels = WindowTree::Instance().TopLevels();
    for (HWND handle : topLevels) {
        if (IsWindow(handle) && !callback(handle, data))
            return FALSE;
    }
    return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND handle, int index)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return 0;
    // The named indexes are matched first.
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->IsChild() ? window->parent : window->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(window->id);
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    }
    // Any other index is a byte offset into the window's extra bytes, and a whole LONG_PTR must
    // fit there. With 16 extra bytes and an 8-byte LONG_PTR, index 8 is read and index 9 gives 0.
    // memcpy allows offsets that are not aligned.
    if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extraBytes.size()) {
        LONG_PTR value;
        std::memcpy(&value, window->extraBytes.data() + index, sizeof value);
        return value;
    }
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    Window* window = FindWindowObject(handle);
    if (!window)
        return 0;
    LONG_PTR previous = GetWindowLongPtrW(handle, index);
    switch (index) {
    case GWLP_WNDPROC:
        window->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_ID:
        window->id = static_cast<UINT_PTR>(value);
        return previous;
    case GWLP_USERDATA:
        window->userData = value;
        return previous;
    case GWLP_HWNDPARENT:
        // Only a top-level window's owner changes here. For a child the call just returns the
        // parent.
        if (!window->IsChild())
            window->owner = reinterpret_cast<HWND>(value);
        return previous;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        STYLESTRUCT change { static_cast<DWORD>(previous), static_cast<DWORD>(value) };
        WPARAM which = static_cast<WPARAM>(static_cast<LONG_PTR>(index));
        // WM_STYLECHANGING may rewrite change.styleNew, and the value stored is the one it leaves.
        SendToWindow(*window, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
        if (!(window = FindWindowObject(handle)))
            return previous;
        if (index == GWL_STYLE) {
            // WS_VISIBLE changes only through ShowWindow; WS_CHILD cannot change here.
            DWORD kept = window->style & (WS_VISIBLE | WS_CHILD);
            // For example, old WS_VISIBLE | WS_CHILD | WS_BORDER with a new value of WS_BORDER
            // still keeps WS_VISIBLE | WS_CHILD.
            window->style = (change.styleNew & ~(WS_VISIBLE | WS_CHILD)) | kept;
        } else {
            window->exStyle = change.styleNew;
        }
        SendToWindow(*window, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&change));
        return previous;
    }
    }
    // GWLP_HINSTANCE and other negative indexes not handled above reach here and return 0, storing
    // nothing.
    if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extraBytes.size()) {
        std::memcpy(window->extraBytes.data() + index, &value, sizeof value);
        return previous;
    }
    return 0;
}

int GetWindowTextW(HWND handle, LPWSTR buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    // The window procedure supplies the text through WM_GETTEXT, with the buffer length as its
    // limit.
    return static_cast<int>(SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(length), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND handle)
{
    return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND handle, LPCWSTR text)
{
    if (!IsWindow(handle))
        return FALSE;
    // The text is stored by the window procedure's answer to WM_SETTEXT.
    return static_cast<BOOL>(SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

BOOL SetPropW(HWND handle, LPCWSTR name, HANDLE data)
{
    Window* window = FindWindowObject(handle);
    if (!window || !name)
        return FALSE;
    // An integer name is keyed as "#" followed by its decimal value. So (LPCWSTR)5 and the string
    // L"#5" name the same property.
    window->props[IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name)] = data;
    return TRUE;
}

HANDLE GetPropW(HWND handle, LPCWSTR name)
{
    Window* window = FindWindowObject(handle);
    if (!window || !name)
        return nullptr;
    auto it = window->props.find(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name));
    return it == window->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND handle, LPCWSTR name)
{
    Window* window = FindWindowObject(handle);
    if (!window || !name)
        return nullptr;
    auto it = window->props.find(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name));
    // A missing name returns null, the same as a property stored with a null handle.
    if (it == window->props.end())
        return nullptr;
    HANDLE data = it->second;
    window->props.erase(it);
    return data;
}

DWORD GetWindowThreadProcessId(HWND handle, LPDWORD processId)
{
    // The process id is written even when the handle is no window. The thread id returned is the
    // calling thread's id, or 0 when the handle finds no window.
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    return IsWindow(handle) ? GetCurrentThreadId() : 0;
}
