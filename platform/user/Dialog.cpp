// Dialogs from templates: the dialog class "#32770", its default procedure, dialog units, modeless
// and modal dialogs, and dialog-init data.

#include "platform/user/Dialog.h"

#include "platform/base/CString.h"
#include "platform/base/MulDiv.h"
#include "platform/base/NeverDestroyed.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/res/Templates.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/ResourceHandles.h"
#include "platform/user/SystemClasses.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

namespace fln::user {
namespace {

using res::DialogItemTemplate;
using res::DialogTemplate;
using res::NameOrOrdinal;

// Maps each dialog window to its DialogState; CreateFromTemplate adds the entry and
// DefaultDialogHandling erases it at WM_NCDESTROY.
std::unordered_map<HWND, DialogState>& States()
{
    // A function-local static, so the map is built on first use rather than depending on the order
    // in which other statics are initialised.
    static NeverDestroyed<std::unordered_map<HWND, DialogState>> states;
    return *states;
}

// ---- the dialog's font and units

SIZE BaseUnitsOf(HFONT font)
{
    // With no template font, the system's dialog base units are used: the low word is the
    // horizontal unit and the high word the vertical one.
    if (!font) {
        LONG units = GetDialogBaseUnits();
        return { LOWORD(units), HIWORD(units) };
    }
    // The font is measured on a screen device context, which is released once the extent and
    // metrics are read.
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    // The average width of the letters, rounded, as dialog units have always been measured.
    static constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent {};
    // The string has 52 letters, so extent.cx / 26 is twice the average width. The expression (x /
    // 26 + 1) / 2 then rounds half up: an extent of 390 gives 15, then (15 + 1) / 2 = 8, where the
    // true average is 7.5.
    GetTextExtentPoint32W(dc, kAlphabet, 52, &extent);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    // The vertical unit is the font's full tmHeight, internal leading included.
    return { (extent.cx / 26 + 1) / 2, metrics.tmHeight };
}

// owned is true only for a font created by FontFor; the stock fixed font is never deleted by the
// dialog.
struct DialogFont {
    HFONT font = nullptr;
    bool owned = false;
};

// Uses the template's font when it has one and creation succeeds. Otherwise it uses the stock
// fixed font for DS_FIXEDSYS, and otherwise no font, which makes BaseUnitsOf fall back to the
// system's base units.
DialogFont FontFor(const DialogTemplate& dialog)
{
    if (dialog.hasFont) {
        CString face = dialog.typeface;
        // An extended template with DS_SHELLFONT asks for the newer shell dialog face.
        if (dialog.extended && (dialog.style & DS_SHELLFONT) == DS_SHELLFONT && face.CompareNoCase(L"MS Shell Dlg") == 0)
            face = L"MS Shell Dlg 2";
        HDC dc = GetDC(nullptr);
        // A negative height asks for the character height rather than the cell height. For
        // example, 8 points at 96 dpi gives -MulDiv(8, 96, 72) = -11, since 10.67 is rounded.
        const int height = -MulDiv(dialog.pointSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(nullptr, dc);
        // A template weight of 0 means FW_NORMAL.
        HFONT font = CreateFontW(height, 0, 0, 0, dialog.weight ? dialog.weight : FW_NORMAL, dialog.italic, FALSE, FALSE,
            dialog.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
        // If CreateFontW fails, it falls through to the DS_FIXEDSYS check exactly as if the
        // template had no font.
        if (font)
            return { font, true };
    }
    if (dialog.style & DS_FIXEDSYS)
        return { static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT)), false };
    return {};
}

RECT ToPixels(RECT rect, SIZE baseUnits)
{
    // Horizontal dialog units are quarters of the base width and vertical ones eighths of the base
    // height. With base units {7, 16}, x = 10 becomes MulDiv(10, 7, 4) = 18 (17.5 rounded) and y =
    // 20 becomes 40.
    return { MulDiv(rect.left, baseUnits.cx, 4), MulDiv(rect.top, baseUnits.cy, 8), MulDiv(rect.right, baseUnits.cx, 4),
        MulDiv(rect.bottom, baseUnits.cy, 8) };
}

} // namespace

// ---- placement

void KeepInsideWorkArea(RECT& rect)
{
    // cbSize has to be set before GetMonitorInfoW will fill the structure.
    MONITORINFO monitor { sizeof monitor };
    // If the monitor cannot be queried, the rectangle stays where it is.
    if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    int dx = 0, dy = 0;
    // Pulls the rectangle back from the right and bottom edges first. With a work area ending at
    // 1000, a rectangle spanning 900 to 1100 moves by -100 to span 800 to 1000.
    if (rect.right > work.right)
        dx = work.right - rect.right;
    if (rect.bottom > work.bottom)
        dy = work.bottom - rect.bottom;
    OffsetRect(&rect, dx, dy);
    // The left and top edges are pushed in last, so a rectangle larger than the work area ends
    // with its top-left corner visible.
    OffsetRect(&rect, std::max<LONG>(0, work.left - rect.left), std::max<LONG>(0, work.top - rect.top));
}

void CentreOn(RECT& rect, const RECT& area)
{
    // Size is kept and only the position changes. Integer division rounds the centre down: a width
    // of 300 in an area spanning 0 to 1024 gives left = 362.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    rect.left = (area.left + area.right - width) / 2;
    rect.top = (area.top + area.bottom - height) / 2;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

// Returns the owner's root window rectangle if it is visible and not minimised. Otherwise it
// returns the work area of the monitor nearest that root, or of the primary monitor when there is
// no owner.
RECT CentringAreaFor(HWND owner)
{
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    RECT area {};
    if (root && IsWindowVisible(root) && !IsIconic(root) && GetWindowRect(root, &area))
        return area;
    MONITORINFO monitor { sizeof monitor };
    // MonitorFromPoint at {0, 0} with MONITOR_DEFAULTTOPRIMARY selects the primary monitor.
    HMONITOR where = root ? MonitorFromWindow(root, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
    GetMonitorInfoW(where, &monitor);
    return monitor.rcWork;
}

namespace {

// The window rectangle: the template's rectangle is the client area, in the parent's client
// coordinates for a child and the owner's (or the screen's, with DS_ABSALIGN) for a top-level one.
RECT WindowRectFor(const DialogTemplate& dialog, DWORD style, DWORD exStyle, bool hasMenu, SIZE baseUnits, HWND parent)
{
    RECT rect = ToPixels({ dialog.x, dialog.y, dialog.x + dialog.cx, dialog.y + dialog.cy }, baseUnits);
    // Grows the client rectangle into a window rectangle for the caption, borders and menu bar the
    // styles imply.
    AdjustWindowRectEx(&rect, style, hasMenu, exStyle);
    // A child keeps its position in the parent's client coordinates, with no centring and no
    // work-area clamp.
    if (style & WS_CHILD)
        return rect;
    // A top-level dialog is offset by the parent's client origin in screen coordinates, unless
    // DS_ABSALIGN makes the template coordinates screen coordinates.
    if (!(style & DS_ABSALIGN) && parent) {
        POINT origin {};
        ClientToScreen(parent, &origin);
        OffsetRect(&rect, origin.x, origin.y);
    }
    // DS_CENTERMOUSE takes precedence over DS_CENTER. Centring on a zero-size rectangle at the
    // cursor puts the cursor at the dialog's middle.
    if (style & DS_CENTERMOUSE) {
        POINT cursor {};
        GetCursorPos(&cursor);
        CentreOn(rect, { cursor.x, cursor.y, cursor.x, cursor.y });
    } else if (style & DS_CENTER) {
        CentreOn(rect, CentringAreaFor(parent));
    }
    KeepInsideWorkArea(rect);
    return rect;
}

// ---- creation

LPCWSTR NameOf(const NameOrOrdinal& name)
{
    // An ordinal is packed into an integer resource pointer. A text name points into the
    // NameOrOrdinal, so the pointer is usable only while that object lives.
    return name.IsOrdinal() ? MAKEINTRESOURCEW(name.ordinal) : static_cast<LPCWSTR>(name.text);
}

LPCWSTR ControlClassName(const NameOrOrdinal& windowClass)
{
    static constexpr LPCWSTR kPredefined[] = { L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar", L"ComboBox" };
    if (!windowClass.IsOrdinal())
        return windowClass.text;
    // The subtraction is unsigned, so ordinals below 0x80 wrap to huge indices and fail the bound
    // just as those above 0x85 do. 0x80 gives "Button" and 0x85 gives "ComboBox".
    const unsigned index = windowClass.ordinal - 0x80u;
    return index < std::size(kPredefined) ? kPredefined[index] : nullptr;
}

// Controls are children with WS_EX_NOPARENTNOTIFY; an ordinal title (an icon's or bitmap's
// resource) reaches the control as an integer resource name in lpszName.
HWND CreateControl(HWND dialog, HINSTANCE instance, const DialogItemTemplate& item, SIZE baseUnits)
{
    // An unknown class ordinal yields no control; CreateFromTemplate then decides from
    // DS_NOFAILCREATE.
    LPCWSTR className = ControlClassName(item.windowClass);
    if (!className)
        return nullptr;
    const RECT rect = ToPixels({ item.x, item.y, item.x + item.cx, item.y + item.cy }, baseUnits);
    // The creation data reaches WM_CREATE as its documented block: a size word, then the bytes.
    std::vector<BYTE> creationData;
    if (!item.creationData.empty()) {
        // The size word counts itself: 6 data bytes give a size of 8, stored low byte first.
        const WORD size = static_cast<WORD>(item.creationData.size() + sizeof(WORD));
        creationData = { LOBYTE(size), HIBYTE(size) };
        creationData.insert(creationData.end(), item.creationData.begin(), item.creationData.end());
    }
    // The control id travels in the hMenu argument. The local creationData buffer outlives the
    // call, and WM_CREATE is delivered inside it.
    return CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, className, NameOf(item.title), item.style | WS_CHILD, rect.left,
        rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
        instance, creationData.empty() ? nullptr : creationData.data());
}

// Returns nullptr if decoding, creation or any required control fails, and also whenever the
// procedure destroys the window during setup.
HWND CreateFromTemplate(HINSTANCE instance, const void* data, std::size_t size, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    const std::optional<DialogTemplate> dialog = res::DecodeDialogTemplate(data, size);
    if (!dialog)
        return nullptr;
    DWORD style = dialog->style;
    DWORD exStyle = dialog->exStyle;
    // DS_MODALFRAME is expressed through the extended style WS_EX_DLGMODALFRAME.
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        // A dialog inside another one: no caption of its own, and its controls join the
        // parent's keyboard navigation.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // A child dialog cannot be created without a live parent.
    if ((style & WS_CHILD) && !IsWindow(parent))
        return nullptr;

    DialogFont font = FontFor(*dialog);
    // One set of base units sizes both the dialog and every control, and is stored for
    // MapDialogRect.
    const SIZE baseUnits = BaseUnitsOf(font.font);
    HMENU menu = nullptr;
    // Only top-level dialogs get a menu; an empty text name means none.
    if (!(style & WS_CHILD) && (dialog->menu.IsOrdinal() || !dialog->menu.text.IsEmpty()))
        menu = LoadMenuW(instance, NameOf(dialog->menu));
    const RECT rect = WindowRectFor(*dialog, style, exStyle, menu != nullptr, baseUnits, parent);
    // An empty class name means the standard dialog class "#32770".
    const bool namedClass = dialog->windowClass.IsOrdinal() || !dialog->windowClass.text.IsEmpty();
    // The window is created hidden. WS_VISIBLE is honoured only after the controls exist and
    // WM_INITDIALOG has run.
    HWND window = CreateWindowExW(exStyle, namedClass ? NameOf(dialog->windowClass) : L"#32770", dialog->title, style & ~WS_VISIBLE,
        rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, menu, instance, nullptr);
    // The menu and the owned font are not yet recorded anywhere, so they are freed here or they
    // would leak.
    if (!window) {
        if (menu)
            DestroyMenu(menu);
        if (font.owned)
            DeleteObject(font.font);
        return nullptr;
    }
    // Until this entry exists, DefaultDialogHandling passes every message straight to
    // DefWindowProcW.
    DialogState& state = States()[window];
    state.font = font.font;
    state.ownsFont = font.owned;
    state.baseUnits = baseUnits;
    // The procedure is installed after CreateWindowExW, so it never sees the creation messages.
    SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    // FALSE means no redraw; the window is still hidden.
    if (font.font)
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);

    for (const DialogItemTemplate& item : dialog->items) {
        HWND control = CreateControl(window, instance, item, baseUnits);
        // Creating a control can run code that destroys the dialog. Its state is then already
        // erased, so the loop stops before state is touched again.
        if (!IsWindow(window))
            return nullptr;
        if (!control) {
            // With DS_NOFAILCREATE a failed control is skipped. Otherwise the whole dialog is
            // destroyed, and WM_NCDESTROY frees the font.
            if (style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(window);
            return nullptr;
        }
        if (font.font)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
        // The first control in template order that reports DLGC_DEFPUSHBUTTON becomes the default
        // id.
        if (!state.defaultId && (DialogCode(control) & DLGC_DEFPUSHBUTTON))
            state.defaultId = GetDlgCtrlID(control);
    }

    // The first tab stop is handed to WM_INITDIALOG as its wParam.
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    // A non-zero answer asks for the focus to go to that first tab stop.
    const bool focusFirst = SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) != 0;
    // The procedure may destroy the dialog or end it while handling WM_INITDIALOG.
    if (!IsWindow(window))
        return nullptr;
    // The state stays where it is while the window lives (the map never moves its elements).
    if (focusFirst && first && IsChild(window, first)) {
        // Given now when the dialog shows already, otherwise when it is first activated.
        state.focus = first;
        // A hidden dialog only records the focus; RestoreFocus applies it at WM_ACTIVATE or
        // WM_SETFOCUS.
        if (IsWindowVisible(window))
            SetDialogFocus(window, first);
    }
    // Checks the template's style, because WS_VISIBLE was stripped at creation. A dialog already
    // ended during WM_INITDIALOG is not shown.
    if ((dialog->style & WS_VISIBLE) && !state.ended) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    // Showing and painting run the procedure again, which may destroy the window.
    return IsWindow(window) ? window : nullptr;
}

// Null data means the resource was not found.
struct TemplateBytes {
    const void* data = nullptr;
    std::size_t size = 0;
};

TemplateBytes FindTemplate(HINSTANCE instance, LPCWSTR name, LPCWSTR type)
{
    HRSRC resource = FindResourceW(instance, name, type);
    if (!resource)
        return {};
    // SizeofResource bounds how far the decoder may read.
    return { LockResource(LoadResource(instance, resource)), SizeofResource(instance, resource) };
}

// An in-memory template carries no size: like every structure a caller hands over, it is trusted
// to be whole, and read only as far as its own counts say.
constexpr std::size_t kInMemoryTemplate = std::numeric_limits<std::size_t>::max() / 2;

// Returns -1 for a dead parent, a missing template or a failed creation. Otherwise it returns the
// result given to EndDialog, or 0 if the state is gone.
INT_PTR RunModal(HINSTANCE instance, const void* data, std::size_t size, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    if (parent && !IsWindow(parent))
        return -1;
    // Owning by the root window means disabling the owner blocks the whole top-level window, not
    // just the child passed in.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dialog = CreateFromTemplate(instance, data, size, owner, procedure, initParam);
    if (!dialog)
        return -1;
    // The state exists here because CreateFromTemplate returned a live window. A dialog ended
    // during WM_INITDIALOG skips the loop and never disables its owner.
    DialogState* state = FindDialogState(dialog);
    state->modal = true;
    if (!state->ended) {
        // The owner is disabled and recorded only if it was enabled, so EndDialog re-enables only
        // what this disabled.
        if (owner && IsWindowEnabled(owner)) {
            EnableWindow(owner, FALSE);
            state->disabledOwner = owner;
        }
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
        // The loop stops once the dialog is ended or destroyed; IsDialogMessageW takes the
        // messages meant for keyboard navigation.
        RunModalLoop(dialog, MSGF_DIALOGBOX, [dialog] {
            DialogState* running = FindDialogState(dialog);
            return !running || running->ended;
        }, [dialog](MSG& message) { return IsDialogMessageW(dialog, &message) != FALSE; });
    }
    INT_PTR result = 0;
    // The state is looked up again because the loop may have destroyed the dialog and erased its
    // entry.
    if ((state = FindDialogState(dialog))) {
        result = state->result;
        if (state->disabledOwner)
            EndDialog(dialog, result); // the loop ended otherwise (WM_QUIT): the owner comes back all the same
    }
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    // The owner is activated again once the dialog is gone.
    if (owner && IsWindow(owner) && IsWindowVisible(owner))
        SetActiveWindow(owner);
    return result;
}

// ---- the default procedure's handlers

// Messages whose answer is the dialog procedure's return value rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_INITDIALOG:
        return true;
    }
    return false;
}

LRESULT OnEraseBackground(HWND dialog, HDC dc)
{
    // WM_CTLCOLORDLG is sent to the dialog itself, so its procedure can choose the brush. A null
    // brush leaves erasing to DefWindowProcW.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
    if (!brush)
        return DefWindowProcW(dialog, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(dialog, &client);
    FillRect(dc, &client, brush);
    // TRUE reports the background as erased.
    return TRUE;
}

// Only a child of this dialog is recorded; focus held elsewhere leaves the saved control
// unchanged.
void SaveFocus(HWND dialog, DialogState& state)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus))
        state.focus = focus;
}

// The saved control, else the first tab stop; a dialog without either keeps the focus itself.
void RestoreFocus(HWND dialog, DialogState& state)
{
    HWND target = state.focus && IsChild(dialog, state.focus) ? state.focus : GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (!target)
        target = dialog;
    // Returning early avoids extra focus messages and re-selecting an edit control's text.
    if (target == GetFocus())
        return;
    if (target == dialog)
        SetFocus(dialog);
    else
        SetDialogFocus(dialog, target);
}

// WM_NEXTDLGCTL: with lParam's low word set, wParam is the control; otherwise wParam says
// previous (non-zero) or next tab stop from the focus.
void OnNextControl(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    // When lParam's low word is zero, a non-zero wParam moves backwards.
    HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
    // Only children of this dialog can receive the focus through this message.
    if (target && IsChild(dialog, target))
        SetDialogFocus(dialog, target);
}

// Only the button's type changes between push button and default push button.
void SetButtonLook(HWND button, DWORD look)
{
    const DWORD style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
    // BM_SETSTYLE takes the style in wParam's low word; TRUE asks the button to redraw.
    SendMessageW(button, BM_SETSTYLE, LOWORD((style & ~BS_TYPEMASK) | look), TRUE);
}

// An id of 0 clears the default. The old button loses its look only if it differs from the new one
// and currently looks default.
LRESULT OnSetDefaultId(HWND dialog, DialogState& state, int id)
{
    HWND previous = state.defaultId ? GetDlgItem(dialog, state.defaultId) : nullptr;
    HWND next = id ? GetDlgItem(dialog, id) : nullptr;
    if (previous && previous != next && (DialogCode(previous) & DLGC_DEFPUSHBUTTON))
        SetButtonLook(previous, BS_PUSHBUTTON);
    if (next && (DialogCode(next) & DLGC_UNDEFPUSHBUTTON))
        SetButtonLook(next, BS_DEFPUSHBUTTON);
    // The id is stored even when no control has it.
    state.defaultId = id;
    return TRUE;
}

void OnClose(HWND dialog)
{
    // A disabled Cancel button makes WM_CLOSE only beep. A missing one still yields IDCANCEL, with
    // a null control handle.
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    // The command is posted, so it arrives through the queue after WM_CLOSE has returned.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(cancel));
}

LRESULT DefaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without state, for example before CreateFromTemplate records it or after WM_NCDESTROY, the
    // dialog behaves as a plain window.
    DialogState* state = FindDialogState(dialog);
    if (!state)
        return DefWindowProcW(dialog, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND:
        return OnEraseBackground(dialog, reinterpret_cast<HDC>(wParam));
    case WM_SHOWWINDOW:
        // Hiding the dialog records which child had the focus.
        if (!wParam)
            SaveFocus(dialog, *state);
        return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            SaveFocus(dialog, *state);
        else
            RestoreFocus(dialog, *state);
        // Answering 0 instead of calling DefWindowProcW keeps default activation from moving the
        // focus to the dialog window itself.
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog, *state);
        return 0;
    case WM_CLOSE:
        OnClose(dialog);
        return 0;
    case WM_NEXTDLGCTL:
        OnNextControl(dialog, wParam, lParam);
        return 0;
    case DM_GETDEFID:
        // The id goes in the low word and DC_HASDEFID in the high word; no default id answers 0.
        return state->defaultId ? MAKELRESULT(static_cast<WORD>(state->defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
        return OnSetDefaultId(dialog, *state, static_cast<int>(wParam));
    case WM_SETFONT:
        return 0; // the dialog's font is chosen by its template
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_NCDESTROY:
        if (state->ownsFont)
            DeleteObject(state->font);
        // After this erase the state pointer is invalid; only the handle is used afterwards.
        States().erase(dialog);
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
    return DefWindowProcW(dialog, message, wParam, lParam);
}

} // namespace

// The pointer stays valid until WM_NCDESTROY erases the entry, because unordered_map does not move
// its elements on rehash.
DialogState* FindDialogState(HWND dialog)
{
    auto it = States().find(dialog);
    return it == States().end() ? nullptr : &it->second;
}

UINT DialogCode(HWND control, WPARAM key, const MSG* message)
{
    // A null control answers 0; key and message become WM_GETDLGCODE's wParam and lParam.
    return control ? static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(message))) : 0;
}

void SetDialogFocus(HWND dialog, HWND control)
{
    // Controls reporting DLGC_HASSETSEL get all their text selected (0 to -1) before taking the
    // focus.
    if (DialogCode(control) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    // Recording the control lets RestoreFocus return to it after deactivation.
    if (DialogState* state = FindDialogState(dialog))
        state->focus = control;
}

void FollowFocusWithDefaultLook(HWND previous, HWND control)
{
    HWND dialog = control ? GetParent(control) : nullptr;
    // Acts only when the new control's parent is a dialog with recorded state.
    if (!dialog || !FindDialogState(dialog))
        return;
    const UINT code = DialogCode(control);
    // The focused push button looks like the default one; elsewhere the default button does.
    HWND defaultButton = nullptr;
    // DM_GETDEFID is sent rather than read from state, so the dialog procedure may answer it.
    if (LRESULT id = SendMessageW(dialog, DM_GETDEFID, 0, 0); HIWORD(id) == DC_HASDEFID)
        defaultButton = GetDlgItem(dialog, LOWORD(id));
    // The previous control counts only if it is a different, live control of the same dialog.
    const UINT previousCode = previous && previous != control && IsWindow(previous) && GetParent(previous) == dialog ? DialogCode(previous) : 0;
    // Focus on a push button: it takes the default look, and whichever button had it, the previous
    // push button or else the default one, gives it up.
    if (IsPushButton(code)) {
        HWND looksDefault = IsPushButton(previousCode) ? previous : defaultButton;
        if (looksDefault && looksDefault != control && (DialogCode(looksDefault) & DLGC_DEFPUSHBUTTON))
            SetButtonLook(looksDefault, BS_PUSHBUTTON);
        if (code & DLGC_UNDEFPUSHBUTTON)
            SetButtonLook(control, BS_DEFPUSHBUTTON);
        return;
    }
    // Focus elsewhere: a default-looking previous push button gives up its look, unless it is the
    // default button, which gets the look back.
    if (IsPushButton(previousCode) && previous != defaultButton && (previousCode & DLGC_DEFPUSHBUTTON))
        SetButtonLook(previous, BS_PUSHBUTTON);
    if (defaultButton && (DialogCode(defaultButton) & DLGC_UNDEFPUSHBUTTON))
        SetButtonLook(defaultButton, BS_DEFPUSHBUTTON);
}

ATOM RegisterDialogClass()
{
    // DLGWINDOWEXTRA reserves the slots read through DWLP_DLGPROC and DWLP_MSGRESULT.
    return RegisterControlClass(L"#32770", DefDlgProcW, DLGWINDOWEXTRA, CS_DBLCLKS | CS_SAVEBITS);
}

} // namespace fln::user

using namespace fln::user;

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    TemplateBytes found = FindTemplate(instance, templateName, RT_DIALOG);
    // A missing RT_DIALOG resource gives nullptr without creating anything.
    return found.data ? CreateFromTemplate(instance, found.data, found.size, parent, procedure, initParam) : nullptr;
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    // An in-memory template has no known size, so the decoder is bounded by kInMemoryTemplate and
    // the template's own counts.
    return dialogTemplate ? CreateFromTemplate(instance, dialogTemplate, kInMemoryTemplate, parent, procedure, initParam) : nullptr;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    TemplateBytes found = FindTemplate(instance, templateName, RT_DIALOG);
    // A missing resource answers -1, the same as RunModal's failures.
    return found.data ? RunModal(instance, found.data, found.size, parent, procedure, initParam) : -1;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    return dialogTemplate ? RunModal(instance, dialogTemplate, kInMemoryTemplate, parent, procedure, initParam) : -1;
}

// Only marks the dialog ended and stores the result. A modal dialog is destroyed by RunModal after
// its loop; a modeless one stays until destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = FindDialogState(dialog);
    if (!state)
        return FALSE;
    state->ended = true;
    state->result = result;
    // The owner comes back before the dialog goes, so that it is the one activated next.
    if (HWND owner = std::exchange(state->disabledOwner, nullptr); owner && IsWindow(owner))
        EnableWindow(owner, TRUE);
    // Hiding applies only to modal dialogs; a modeless dialog stays visible.
    if (state->modal)
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure pointer is read on each message; it is zero until CreateFromTemplate installs
    // it.
    if (auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC))) {
        const INT_PTR answer = procedure(dialog, message, wParam, lParam);
        // For the listed messages, such as the colour messages, the non-zero return value itself
        // is the answer.
        if (answer && AnswersDirectly(message))
            return answer;
        if (answer)
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
        // An unhandled message on a window the procedure destroyed stops here.
        if (!IsWindow(dialog))
            return 0;
    }
    return DefaultDialogHandling(dialog, message, wParam, lParam);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    // Uses the base units stored at creation. A dialog without recorded state, or a null rect,
    // answers FALSE.
    DialogState* state = FindDialogState(dialog);
    if (!state || !rect)
        return FALSE;
    *rect = ToPixels(*rect, state->baseUnits);
    return TRUE;
}

BOOL ExecuteDialogInit(HWND dialog, const void* data, DWORD size)
{
    // Dialog editors write the list messages' old numbers.
    constexpr WORD kOldListAddString = 0x0401, kOldComboAddString = 0x0403;
    const auto entries = fln::res::DecodeDialogInit(data, size);
    if (!entries || !IsWindow(dialog))
        return FALSE;
    // Stays TRUE only if every entry was sent; a skipped entry makes the result FALSE, but the
    // remaining entries are still sent.
    BOOL allSent = TRUE;
    for (const fln::res::DialogInitEntry& entry : *entries) {
        HWND control = GetDlgItem(dialog, entry.controlId);
        // The old numbers are mapped to LB_ADDSTRING and CB_ADDSTRING; any other message is kept
        // and then rejected below.
        UINT message = entry.message == kOldListAddString ? LB_ADDSTRING : entry.message == kOldComboAddString ? CB_ADDSTRING : entry.message;
        if (!control || (message != LB_ADDSTRING && message != CB_ADDSTRING)) {
            allSent = FALSE;
            continue;
        }
        std::string_view bytes(reinterpret_cast<const char*>(entry.data.data()), entry.data.size());
        // The text ends at the first NUL; data without one is used whole.
        bytes = bytes.substr(0, bytes.find('\0'));
        const std::wstring text = NarrowToWide(bytes);
        // text outlives the call, and SendMessageW returns only after the control has handled it.
        SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return allSent;
}

BOOL ExecuteDialogInitResource(HWND dialog, HINSTANCE instance, LPCWSTR templateName)
{
    TemplateBytes found = FindTemplate(instance, templateName, RT_DLGINIT);
    // A missing RT_DLGINIT resource is not a failure: the answer is only whether dialog is a
    // window.
    return found.data ? ExecuteDialogInit(dialog, found.data, static_cast<DWORD>(found.size)) : IsWindow(dialog);
}
