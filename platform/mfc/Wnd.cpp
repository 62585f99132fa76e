/*
 * Ties Win32 windows to CWnd objects and routes their messages. SubclassWindow installs
 * AfxWndProc, which finds a window's permanent object, records the message as the thread's current
 * one so Default and ReflectLastMsg can reuse it, and calls WindowProc. OnWndMsg then handles
 * commands, notifications, messages a parent gets about a control (offered to that control first),
 * the busy cursor and finally the message map; unhandled messages go to the previous window
 * procedure. CreateEx attaches the object through a thread hook before the window's first message.
 * One tooltip control per thread is fed by FilterToolTipMessage, and OnNcDestroy detaches the
 * object and ends the program when the main window goes.
 */
#include "platform/mfc/Wnd.h"

#include "platform/base/Exceptions.h"
#include "platform/base/NeverDestroyed.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/HandleMap.h"
#include "platform/mfc/WinApp.h"

#include <map>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// The message AfxWndProc is handling on this thread, with time and point left zero; nested
// messages save and restore it.
thread_local MSG currentMessage {};
// The object whose window CreateEx is making: it is attached before the window's first message.
thread_local CWnd* windowBeingCreated = nullptr;
// Installed by the outermost CreateAttached and shared with creations nested inside it.
thread_local HHOOK creationHook = nullptr;

// For HCBT_CREATEWND, wParam is the new window's handle. The pending object is cleared before
// subclassing, so only the first window created after CreateAttached set it is attached, and
// windows made meanwhile by other code pass untouched.
LRESULT CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The creation hook sees each new window before its first message.
    if (code == HCBT_CREATEWND && windowBeingCreated) {
        CWnd* window = windowBeingCreated;
        windowBeingCreated = nullptr;
        window->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
    // Every hook code is passed on to the next hook in the chain.
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

// Besides WM_COMMAND and WM_NOTIFY, these are the messages a parent gets about a child control
// that the control may answer itself.
bool IsReflectable(UINT message)
{
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return true;
    default:
        return false;
    }
}

// The control a message to its parent is about, which may answer it itself; none for menus.
HWND ReflectionTarget(HWND parent, UINT message, LPARAM lParam)
{
    // Owner-drawn controls name themselves. WM_MEASUREITEM carries only the control's id, so the
    // control is looked up among the parent's children.
    if (message == WM_DRAWITEM) {
        auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
    }
    if (message == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        return item && item->CtlType != ODT_MENU ? ::GetDlgItem(parent, static_cast<int>(item->CtlID)) : nullptr;
    }
    // Scroll and colour messages carry the control's handle in lParam.
    return reinterpret_cast<HWND>(lParam);
}


// The program's one tooltip control for windows that enable tool tips, and the tool it shows.
struct ToolTipState {
    HWND tip = nullptr;
    HWND window = nullptr;
    // -1 means no tool is registered. The tool member keeps the registered TOOLINFO so ForgetTool
    // can remove it.
    INT_PTR hit = -1;
    TOOLINFO tool {};
};

ToolTipState& ThreadToolTips()
{
    // One state per thread, made on first use.
    thread_local ToolTipState state;
    return state;
}

// Removes the registered tool if the tooltip window still exists and marks that there is no tool.
// The tooltip window itself is kept for reuse.
void ForgetTool(ToolTipState& state)
{
    if (state.tip && state.hit != -1 && ::IsWindow(state.tip))
        ::SendMessageW(state.tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&state.tool));
    state.hit = -1;
    state.window = nullptr;
}

} // namespace

// The map is given a function that wraps an unowned handle in a new CWnd for FromHandle, and
// another that clears an object's handle.
static HandleMap<HWND, CWnd>& WindowMap()
{
    static NeverDestroyed<HandleMap<HWND, CWnd>> map(
        [](HWND handle) {
            auto* window = new CWnd;
            window->m_hWnd = handle;
            return window;
        },
        [](CWnd* window) { window->m_hWnd = nullptr; });
    return *map;
}

LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = CWnd::FromHandlePermanent(window);
    // A window with no permanent object, for example after its object detached, gets default
    // processing.
    if (!object)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // Handlers may send messages that come back through here, so the outer message is saved and
    // restored for Default and ReflectLastMsg.
    MSG previous = currentMessage;
    currentMessage = { window, message, wParam, lParam, 0, {} };
    LRESULT result = object->WindowProc(message, wParam, lParam); // may delete the object
    // Only thread-local state is touched after WindowProc, since the object may be gone.
    currentMessage = previous;
    return result;
}

const MSG* AfxGetCurrentMessage()
{
    // The message pointed to changes as nested messages arrive and leave.
    return &currentMessage;
}

BOOL AfxRegisterClass(WNDCLASSW* windowClass)
{
    WNDCLASSW existing {};
    // A class already registered for that instance counts as success without registering again.
    if (::GetClassInfoW(windowClass->hInstance, windowClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClassW(windowClass) != 0;
}

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::map<std::wstring, std::wstring> names;
    wchar_t name[96];
    // The name encodes the four arguments in hex, so equal arguments share one class. CS_DBLCLKS
    // (8) with a cursor and no brush or icon gives "Afx:8:<cursor>:0:0".
    swprintf(name, std::size(name), L"Afx:%x:%zx:%zx:%zx", classStyle, reinterpret_cast<size_t>(cursor),
        reinterpret_cast<size_t>(background), reinterpret_cast<size_t>(icon));
    // The map owns the name strings, so the returned pointer stays valid for later calls and for
    // CreateWindowExW.
    auto [it, inserted] = names.emplace(name, name);
    if (inserted) {
        WNDCLASSW windowClass {};
        windowClass.style = classStyle;
        // The class procedure is DefWindowProcW; for windows created through CreateEx,
        // SubclassWindow replaces it with AfxWndProc.
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hCursor = cursor;
        windowClass.hbrBackground = background;
        windowClass.hIcon = icon;
        windowClass.lpszClassName = it->second.c_str();
        if (!AfxRegisterClass(&windowClass)) {
            // A failed registration is forgotten, so a later call tries again.
            names.erase(it);
            return nullptr;
        }
    }
    return it->second.c_str();
}

CWnd::~CWnd()
{
    // Only the object owning the window destroys it. Destruction reaches OnNcDestroy, which
    // detaches, so the following Detach handles windows that were not destroyed here.
    if (m_hWnd && ::IsWindow(m_hWnd) && WindowMap().Permanent(m_hWnd) == this)
        DestroyWindow();
    if (m_hWnd)
        Detach();
}

CWnd* CWnd::FromHandle(HWND window)
{
    // With no permanent object, the map may hand back an object it made for the handle.
    return WindowMap().FromHandle(window);
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    return WindowMap().Permanent(window);
}

BOOL CWnd::Attach(HWND window)
{
    // Fails for a null handle, for an object that already has a window, or for a window another
    // object already owns.
    if (!window || m_hWnd || WindowMap().Permanent(window))
        return FALSE;
    m_hWnd = window;
    WindowMap().SetPermanent(window, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    if (window && WindowMap().Permanent(window) == this)
        WindowMap().RemovePermanent(window);
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    if (!Attach(window))
        return FALSE;
    auto previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The previous procedure becomes what DefWindowProc calls. It is not recorded when it is
    // already AfxWndProc, which would make DefWindowProc call back into this object. For a class
    // from AfxRegisterWndClass it is DefWindowProcW.
    if (previous != &AfxWndProc)
        m_pfnSuper = previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    // Fails when the parent has no child with that id.
    return control && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    // Restores the procedure SubclassWindow replaced, then releases and returns the handle.
    if (m_pfnSuper)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, LPVOID param)
{
    // Create makes a child window with no extended style.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
    UINT id, LPVOID param)
{
    // The rectangle becomes position and size, and the id travels in the HMENU argument, as
    // CreateWindowExW expects for child windows.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
        rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menuOrId, LPVOID param)
{
    // An object holds one window at a time.
    if (m_hWnd)
        return FALSE;
    // Without a class name, a shared class with double clicks and the arrow cursor is registered
    // and used.
    if (!className)
        className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    return CreateAttached([&] {
        return ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menuOrId, nullptr, param);
    });
}

BOOL CWnd::CreateAttached(const std::function<HWND()>& create)
{
    // The object takes the window over before its first message, so that it sees WM_NCCREATE and WM_CREATE.
    // Windows made while this one is being made (its children, in WM_CREATE) share the one hook.
    CWnd* outerCreation = windowBeingCreated;
    // Only the outermost creation installs and removes the hook. The pending object of an
    // enclosing creation is put back afterwards.
    bool outermost = creationHook == nullptr;
    windowBeingCreated = this;
    if (outermost)
        creationHook = ::SetWindowsHookExW(WH_CBT, CreationHook, nullptr, ::GetCurrentThreadId());
    HWND window = create();
    if (outermost) {
        ::UnhookWindowsHookEx(creationHook);
        creationHook = nullptr;
    }
    windowBeingCreated = outerCreation;
    if (!window) {
        // A window that failed during creation was already detached by its WM_NCDESTROY.
        return FALSE;
    }
    // TRUE only when the hook attached this object to the window just created.
    return m_hWnd == window;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    // A CUserException pointer thrown by DoDataExchange is deleted and turned into FALSE.
    try {
        DoDataExchange(&exchange);
    } catch (CUserException* refused) {
        refused->Delete();
        return FALSE;
    }
    return TRUE;
}

void CWnd::ReadDataQuietly()
{
    // Same exchange with an extra true argument, but a refusal is swallowed and nothing is
    // reported.
    CDataExchange exchange(this, TRUE, true);
    try {
        DoDataExchange(&exchange);
    } catch (CUserException* refused) {
        refused->Delete(); // a check of the window's own stopped the reading
    }
}

BOOL CWnd::DestroyWindow()
{
    // Without a window there is nothing to destroy.
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window passes messages to its previous procedure.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Repeats the message AfxWndProc is handling, so it is meaningful only inside a handler
    // reached from there.
    return DefWindowProc(currentMessage.message, currentMessage.wParam, currentMessage.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Messages OnWndMsg does not take go to DefWindowProc, whose result replaces the 0.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT ignored = 0;
    // Callers may pass no result pointer; a local then absorbs the value.
    if (!result)
        result = &ignored;
    // A handled WM_COMMAND answers 1, and an unhandled one goes on to DefWindowProc.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        *result = 0;
        return OnNotify(wParam, lParam, result);
    }
    // The control gets the first chance. If it does not answer, the message goes on to the busy
    // cursor check and the message map.
    if (IsReflectable(message) && lParam) {
        HWND control = ReflectionTarget(m_hWnd, message, lParam);
        if (control && ReflectLastMsg(control, result))
            return TRUE;
    }
    // While a busy cursor is counted, WM_SETCURSOR for any object window shows it again. Answering
    // TRUE keeps default processing from setting the class cursor.
    if (message == WM_SETCURSOR && AfxGetApp() && AfxGetApp()->IsWaitCursorShown()) {
        AfxGetApp()->DoWaitCursor(0); // busy: every window of the program shows the busy cursor
        *result = TRUE;
        return TRUE;
    }
    // The map is searched by message alone, with ids 0, and the handler's return value becomes the
    // result.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (!entry)
        return FALSE;
    *result = entry->pfn(this, AFX_CALL { message, wParam, lParam, 0, nullptr });
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // In WM_COMMAND the id is the low word and the notification code the high word of wParam.
    // lParam is the control's handle, or null for menus and accelerators.
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control) {
        // A notification the control does not handle itself goes on to command routing with its
        // own code.
        if (ReflectLastMsg(control))
            return TRUE; // the control handled its own notification
    } else {
        code = CN_COMMAND; // menus and accelerators
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The sending control is offered the notification first.
    if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, result))
        return TRUE;
    AFX_NOTIFY notify { result, header };
    // A tooltip's notifications name a tool (often a window handle), not a control: handlers
    // take them with id 0 and read the tool from the header.
    bool fromToolTip = header->code <= TTN_FIRST && header->code > TTN_FIRST - 20;
    // The range test covers TTN_FIRST and the 19 codes below it, compared as unsigned values.
    UINT id = fromToolTip ? 0 : static_cast<UINT>(header->idFrom);
    // The routed code carries the notification code in its low word and WM_NOTIFY in its high
    // word.
    return OnCmdMsg(id, MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    // Only children with a permanent object can answer, and the message reflected is the one
    // AfxWndProc is handling.
    CWnd* object = FromHandlePermanent(child);
    if (!object)
        return FALSE;
    return object->OnChildNotify(currentMessage.message, currentMessage.wParam, currentMessage.lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// A reflected WM_COMMAND or WM_NOTIFY goes through command routing with id 0 and WM_REFLECT_BASE
// plus the message in the high word. The other reflectable messages go through the message map as
// WM_REFLECT_BASE plus the message.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        UINT code = HIWORD(wParam);
        return OnCmdMsg(0, static_cast<int>(MAKELONG(static_cast<WORD>(code), WM_REFLECT_BASE + WM_COMMAND)), nullptr, nullptr);
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT ignored = 0;
        AFX_NOTIFY notify { result ? result : &ignored, header };
        return OnCmdMsg(0, static_cast<int>(MAKELONG(static_cast<WORD>(header->code), WM_REFLECT_BASE + WM_NOTIFY)), &notify, nullptr);
    }
    if (!IsReflectable(message))
        return FALSE;
    LRESULT reflected = 0;
    if (!OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &reflected))
        return FALSE;
    bool colour = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    if (colour && !reflected)
        return FALSE; // no brush of its own: the parent answers
    if (result)
        *result = reflected;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    // By default a window takes no message before it is translated.
    return FALSE;
}

void CWnd::OnNcDestroy()
{
    HWND window = m_hWnd;
    // A tooltip showing this window's tool is removed before the window goes.
    if (ThreadToolTips().window == window)
        CancelToolTips();
    // The program ends with its main window.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        // WM_QUIT carries 0, so with the base ExitInstance, Run then returns 0.
        PostQuitMessage(0);
    }
    // The previous procedure handles WM_NCDESTROY before the object lets go of the handle.
    LRESULT result = Default();
    (void)result;
    // A handler may already have detached the object or attached it elsewhere. Only a handle that
    // is still current is released, after the original window procedure is restored.
    if (window == m_hWnd) {
        if (m_pfnSuper)
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
        Detach();
    }
    // PostNcDestroy comes last, once the object no longer refers to the window.
    PostNcDestroy();
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    // Children are visited from the top of the z-order. Objects get the message through WindowProc
    // directly, and other windows through SendMessageW.
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (CWnd* object = FromHandlePermanent(child))
            object->WindowProc(message, wParam, lParam);
        else
            ::SendMessageW(child, message, wParam, lParam);
        if (deep && ::GetTopWindow(child)) {
            // A stack CWnd carries the child's handle without entering the map. Its handle is
            // cleared before it goes out of scope, so its destructor neither destroys nor detaches
            // the child.
            CWnd temporary;
            temporary.m_hWnd = child;
            temporary.SendMessageToDescendants(message, wParam, lParam, deep);
            temporary.m_hWnd = nullptr;
        }
    }
}

void CWnd::FilterToolTipMessage(MSG* message)
{
    ToolTipState& state = ThreadToolTips();
    // If the tooltip window was destroyed elsewhere, the whole state is cleared and a new tooltip
    // is made when needed.
    if (state.tip && !::IsWindow(state.tip))
        state = {};
    // The message's point is in screen coordinates, and the hit test takes client ones.
    CPoint point(message->pt);
    ScreenToClient(&point);
    TOOLINFO tool {};
    tool.cbSize = sizeof tool;
    // Disabled tool tips count as no tool.
    INT_PTR hit = m_toolTipsEnabled ? OnToolHitTest(point, &tool) : -1;
    // On a new tool or window, the previous window hears that it was left, this window hears the
    // new hit (possibly -1), and the old tool is removed.
    if (hit != state.hit || state.window != m_hWnd) {
        if (state.window != m_hWnd)
            if (CWnd* left = FromHandlePermanent(state.window))
                left->OnHoveredToolChanged(-1);
        OnHoveredToolChanged(hit);
        ForgetTool(state);
        if (hit != -1) {
            // The tooltip is made on first need, owned by the root window. Common controls are
            // initialised first if its class is not registered yet.
            if (!state.tip) {
                WNDCLASSEXW existing { sizeof existing };
                if (!::GetClassInfoExW(nullptr, TOOLTIPS_CLASSW, &existing))
                    InitCommonControls();
                state.tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                    ::GetAncestor(m_hWnd, GA_ROOT), nullptr, nullptr, nullptr);
            }
            // The tool is recorded only when the tooltip accepted it, so a failed add leaves hit
            // at -1 and nothing is relayed.
            if (state.tip && ::SendMessageW(state.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
                state.tool = tool;
                state.hit = hit;
                state.window = m_hWnd;
            }
        }
    }
    // The mouse message is passed on to the tooltip so it can track the pointer over the tool.
    if (state.tip && state.hit != -1)
        ::SendMessageW(state.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
}

void CWnd::CancelToolTips()
{
    ToolTipState& state = ThreadToolTips();
    // The tool is removed and a showing tip is hidden, but the tooltip window stays.
    ForgetTool(state);
    if (state.tip && ::IsWindow(state.tip))
        ::SendMessageW(state.tip, TTM_POP, 0, 0);
}

void CWnd::WinHelp(DWORD_PTR data, UINT command)
{
    // The help file is the application's m_pszHelpFilePath, or none when there is no application.
    CWinApp* app = AfxGetApp();
    ::WinHelpW(m_hWnd, app ? app->m_pszHelpFilePath.GetString() : nullptr, command, data);
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    // Finds the child under a client point, skipping hidden ones. The window itself, or no child,
    // means no tool.
    HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
    if (!child || child == m_hWnd)
        return -1;
    if (info) {
        info->hwnd = m_hWnd;
        // The tool is the child's handle, centred under it, and its text is asked for by
        // notification. Its rectangle is stored in this window's client coordinates.
        info->uId = reinterpret_cast<UINT_PTR>(child);
        info->uFlags |= TTF_IDISHWND | TTF_CENTERTIP;
        info->lpszText = LPSTR_TEXTCALLBACKW;
        ::GetWindowRect(child, &info->rect);
        ScreenToClient(&info->rect);
    }
    // The hit value is the child's control id, so moving between children with different ids
    // changes the tool.
    return ::GetDlgCtrlID(child);
}

CWnd* CWnd::GetSafeOwner(CWnd* parent, HWND* topLevel)
{
    HWND window = parent ? parent->m_hWnd : nullptr;
    // Without a parent window, the main window stands in.
    if (!window)
        if (CWnd* main = AfxGetMainWnd())
            window = main->m_hWnd;
    // A popup cannot be owned by a child window.
    while (window && (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
        window = ::GetParent(window);
    if (topLevel) {
        HWND top = window;
        // topLevel gets the last window reached through GetParent, which can continue through
        // owners.
        for (HWND up = window; up; up = ::GetParent(up))
            top = up;
        *topLevel = top;
    }
    // May return an object the map made for the handle.
    return window ? FromHandle(window) : nullptr;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetStyle();
    // Example: removing WS_BORDER and adding WS_VISIBLE on a style holding only WS_BORDER leaves
    // WS_VISIBLE. When nothing changes, no call is made and FALSE comes back.
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    // Nonzero flags, such as SWP_FRAMECHANGED, apply the change through SetWindowPos without
    // moving, sizing, reordering or activating.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    DWORD style = GetExStyle();
    // Works as ModifyStyle does, but on the extended style.
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(changed));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

void CWnd::GetWindowText(CString& text) const
{
    text = GetWindowText();
}

CString CWnd::GetWindowText() const
{
    int length = ::GetWindowTextLengthW(m_hWnd);
    // One extra character holds the terminator, which the resize then drops.
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(length));
    return CString(std::move(buffer));
}

// A RECT's left/top and right/bottom pairs are each laid out like a POINT, so each corner converts
// in place.
void CWnd::ClientToScreen(LPRECT rect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

// The rectangle's corners become position, width and height.
void CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // A null insertAfter passes a null handle, which is HWND_TOP.
    HWND after = insertAfter ? insertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

BOOL CWnd::RedrawWindow(const RECT* rect, CRgn* region, UINT flags)
{
    // A missing region passes a null region handle.
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}
