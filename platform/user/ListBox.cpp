// The list box: one selected item at most, LBN_ notifications, owner-drawn items of one height,
// tab stops, scroll bars and the keyboard with type-ahead.

#include "platform/user/ListBox.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/ItemList.h"
#include "platform/user/SystemClasses.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/SysColors.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace fln::user {
namespace {

// Implements the window procedure of a list box with at most one selected item. ListBoxProcedure
// builds a per-window ListBoxState on WM_NCCREATE, looks it up for each later message and deletes
// it on WM_NCDESTROY. The items, the selection, the top index and the type-ahead matching live in
// ItemList; the state adds the caret, focus, row height, font metrics, horizontal scrolling and
// tab stops. Mouse, keyboard and LB_ messages change the selection through Select, which repaints
// the rows that changed, and user actions report LBN_SELCHANGE through Notify. When created as a
// combo box's drop-down, notifications, colours and owner drawing go to the combo box and its
// parent.
constexpr DWORD kTypeAheadPause = 2000;                  // ms between keys that still extend the prefix
// While tracking, this timer runs only when the pointer is above or below the client area; each
// tick moves the selection one item.
constexpr UINT_PTR kDragScrollTimer = 1;
constexpr UINT kDragScrollInterval = 100;
constexpr int kTextIndent = 2;
// Upper bound for LB_SETITEMHEIGHT and for the owner's WM_MEASUREITEM answer.
constexpr int kMaxItemHeight = 255;
// SetTabStops turns this into pixels: 32 * base width / 4, so 64 pixels for a base width of 8.
constexpr int kDefaultTabStop = 32; // dialog units

struct ListBoxState {
    ItemList items;
    HWND self = nullptr;
    DWORD style = 0;
    bool hasStrings = true;
    bool wantsVerticalBar = false;
    bool wantsHorizontalBar = false;
    HWND notify = nullptr;     // gets the LBN_ notifications
    HWND owner = nullptr;      // draws owner-drawn items and chooses the colours
    HWND itemWindow = nullptr; // the control owner-drawn items belong to
    UINT controlType = ODT_LISTBOX;
    UINT controlId = 0;
    HFONT font = nullptr;
    TEXTMETRICW fontMetrics {}; // of `font`, measured when it is set
    // Pixels per row, the same for every row: the font's tmHeight for text lists, the owner's
    // WM_MEASUREITEM answer for owner-drawn ones.
    int itemHeight = 0;
    // Scrollable width in pixels from LB_SETHORIZONTALEXTENT; horizontalOffset is kept within 0 to
    // extent minus client width.
    int horizontalExtent = 0;
    int horizontalOffset = 0;
    // The row with the focus rectangle; it follows the selection but stays put when the selection
    // is cleared, and LB_SETCARETINDEX moves it alone.
    int caret = 0;
    bool focused = false;
    bool tracking = false;
    // Compared with the selection at button-up, so a whole drag reports at most one LBN_SELCHANGE.
    int selectionAtPress = ItemList::kNone;
    int dragDirection = 0; // -1 above, +1 below the items while tracking
    std::vector<int> tabStops; // pixels
};

using State = ControlState<ListBoxState>;
// The class is registered with State::kExtraBytes, so this keeps that size equal to
// kListBoxExtraBytes.
static_assert(State::kExtraBytes == kListBoxExtraBytes);

ListBoxState* StateOf(HWND window)
{
    // ListBoxProcedure treats a null result as a window without state and passes its messages to
    // DefWindowProcW.
    return State::Of(window);
}

bool IsOwnerDrawn(const ListBoxState& state)
{
    // Both owner-drawn styles are handled alike: every row has the single itemHeight.
    return state.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}

// ---- metrics and layout

RECT ClientRect(const ListBoxState& state)
{
    // The client origin is 0,0, so right and bottom are the width and height.
    RECT client {};
    GetClientRect(state.self, &client);
    return client;
}

// Whole items that fit; at least one.
int VisibleCount(const ListBoxState& state)
{
    RECT client = ClientRect(state);
    // A partial row is not counted: a client 100 high with 16-pixel rows gives 6; a zero
    // itemHeight is treated as 1.
    return std::max(1, static_cast<int>((client.bottom - client.top) / std::max(state.itemHeight, 1)));
}

RECT ItemRect(const ListBoxState& state, int index)
{
    RECT client = ClientRect(state);
    // Rows above the top index get negative tops: top index 3, index 5, height 16 gives top 32.
    int top = (index - state.items.TopIndex()) * state.itemHeight;
    // Rows are as wide as the client or the extent, whichever is larger, and shifted left by the
    // scroll offset.
    int width = std::max(static_cast<int>(client.right), state.horizontalExtent);
    return { -state.horizontalOffset, top, width - state.horizontalOffset, top + state.itemHeight };
}

// The item under a client point and whether the point is below or beside every item.
std::pair<int, bool> ItemAt(const ListBoxState& state, POINT point)
{
    // An empty list reports row 0 as outside, so callers still get an index.
    int count = state.items.Count();
    if (count == 0)
        return { 0, true };
    RECT client = ClientRect(state);
    // A point above the client gives row -1, which the clamp turns into the top item or the one
    // before it.
    int row = point.y < 0 ? -1 : point.y / std::max(state.itemHeight, 1);
    int index = std::clamp(state.items.TopIndex() + row, 0, count - 1);
    // Three items, top 0, height 16, y 60: row 3 clamps to index 2 and outside is true because row
    // 3 is past the last item.
    bool outside = point.y < 0 || point.y >= client.bottom || point.x < 0 || point.x >= client.right || state.items.TopIndex() + row >= count;
    return { index, outside };
}

// ---- notifications

void Notify(const ListBoxState& state, WORD code)
{
    // Focus and out-of-memory notices go out whatever the style; the rest need LBS_NOTIFY.
    bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || code == LBN_ERRSPACE;
    if (!always && !(state.style & LBS_NOTIFY))
        return;
    // The control id goes in the low word and the code in the high word; notify is the parent or,
    // for a drop-down, the combo box.
    SendMessageW(state.notify, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(state.self)), code), reinterpret_cast<LPARAM>(state.self));
}

// ---- scrolling and invalidation

void InvalidateItem(const ListBoxState& state, int index)
{
    // Index 0 of an empty list is allowed because Paint draws the focus rectangle on that row.
    if (!state.items.IsValid(index) && !(index == 0 && state.items.Count() == 0))
        return;
    RECT item = ItemRect(state, index);
    InvalidateRect(state.self, &item, TRUE);
}

// Items from `index` on moved or changed: everything from its row down.
void InvalidateFrom(const ListBoxState& state, int index)
{
    RECT area = ClientRect(state);
    // An index above the top row clamps to 0 and so repaints the whole client area.
    area.top = std::max(0, (index - state.items.TopIndex()) * state.itemHeight);
    InvalidateRect(state.self, &area, TRUE);
}

void UpdateScrollBars(ListBoxState& state)
{
    RECT client = ClientRect(state);
    // The client width or the extent may have changed: extent 300 in a 200-wide client allows
    // offsets up to 100.
    state.horizontalOffset = std::clamp(state.horizontalOffset, 0, std::max(0, state.horizontalExtent - static_cast<int>(client.right)));
    // With LBS_DISABLENOSCROLL a bar that isn't needed stays shown but disabled instead of being
    // hidden.
    UINT keepShown = (state.style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
    if (state.wantsVerticalBar) {
        // The vertical bar counts items: range 0 to count-1, page the visible rows, position the
        // top index, so the thumb shows the fraction in view.
        SCROLLINFO info { sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | keepShown, 0, std::max(0, state.items.Count() - 1),
            static_cast<UINT>(VisibleCount(state)), state.items.TopIndex(), 0 };
        // No redraw here; the RedrawWindow below repaints the frame once for both bars.
        SetScrollInfo(state.self, SB_VERT, &info, FALSE);
    }
    if (state.wantsHorizontalBar) {
        // The horizontal bar counts pixels: range 0 to extent-1, page the client width.
        SCROLLINFO info { sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | keepShown, 0, std::max(0, state.horizontalExtent - 1),
            static_cast<UINT>(client.right), state.horizontalOffset, 0 };
        SetScrollInfo(state.self, SB_HORZ, &info, FALSE);
    }
    // The bars are drawn with the next WM_PAINT, after any parent that paints over this window.
    if (state.wantsVerticalBar || state.wantsHorizontalBar)
        RedrawWindow(state.self, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void SetTop(ListBoxState& state, int index)
{
    int old = state.items.TopIndex();
    state.items.SetTopIndex(index, VisibleCount(state));
    // SetTopIndex is given the visible count; when the top ends up unchanged, nothing is
    // repainted.
    if (state.items.TopIndex() == old)
        return;
    InvalidateRect(state.self, nullptr, TRUE);
    UpdateScrollBars(state);
}

void ScrollHorizontally(ListBoxState& state, int offset)
{
    RECT client = ClientRect(state);
    // Same bound as in UpdateScrollBars, so SB_BOTTOM's oversized target lands on the last
    // position.
    offset = std::clamp(offset, 0, std::max(0, state.horizontalExtent - static_cast<int>(client.right)));
    if (offset == state.horizontalOffset)
        return;
    state.horizontalOffset = offset;
    InvalidateRect(state.self, nullptr, TRUE);
    UpdateScrollBars(state);
}

void EnsureVisible(ListBoxState& state, int index)
{
    // ScrollIntoView's true result means the top index moved, so every row shifted and all must be
    // repainted.
    if (state.items.ScrollIntoView(index, VisibleCount(state))) {
        InvalidateRect(state.self, nullptr, TRUE);
        UpdateScrollBars(state);
    }
}

// The one place the selection and the caret change: repaints the rows that changed.
void Select(ListBoxState& state, int index)
{
    int oldSelection = state.items.Selection(), oldCaret = state.caret;
    // Nothing changes when the selection is the same and either nothing is selected or the caret
    // already sits on it.
    if (index == oldSelection && (index == ItemList::kNone || index == oldCaret))
        return;
    state.items.Select(index);
    // Clearing the selection leaves the caret where it was.
    if (index != ItemList::kNone)
        state.caret = index;
    // Old and new selection and caret rows are repainted; InvalidateItem skips entries that aren't
    // items.
    for (int changed : { oldSelection, oldCaret, index, state.caret })
        InvalidateItem(state, changed);
}

// A selection the user made: shown, and reported when it changed.
void SelectByUser(ListBoxState& state, int index)
{
    // An invalid index is ignored without any notification.
    if (!state.items.IsValid(index))
        return;
    // Taken before Select changes the selection.
    bool changed = index != state.items.Selection();
    Select(state, index);
    EnsureVisible(state, index);
    if (changed)
        Notify(state, LBN_SELCHANGE);
}

// ---- painting

struct ItemColours {
    HBRUSH background;
    COLORREF text;
};

// A combo box's list asks the combo box's parent, as the combo box.
ItemColours AskColours(const ListBoxState& state, HDC dc)
{
    HBRUSH brush = ParentColours(state.itemWindow, WM_CTLCOLORLISTBOX, dc);
    // The text colour is read back from the DC, where the parent's colour handler may have set it.
    return { brush, GetTextColor(dc) };
}

void DrawOwnerItem(const ListBoxState& state, HDC dc, int index, bool enabled)
{
    DRAWITEMSTRUCT draw {};
    draw.CtlType = state.controlType;
    draw.CtlID = state.controlId;
    draw.itemID = static_cast<UINT>(index);
    draw.itemAction = ODA_DRAWENTIRE;
    // ODS_FOCUS marks the caret row only while the list has focus.
    draw.itemState = (index == state.items.Selection() ? ODS_SELECTED : 0) | (state.focused && index == state.caret ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    draw.hwndItem = state.itemWindow;
    draw.hDC = dc;
    // The rectangle includes the horizontal offset, so the owner draws scrolled rows in place.
    draw.rcItem = ItemRect(state, index);
    draw.itemData = state.items.At(index).data;
    // The owner is the parent, or the combo box's parent for a drop-down.
    SendMessageW(state.owner, WM_DRAWITEM, state.controlId, reinterpret_cast<LPARAM>(&draw));
}

void DrawTextItem(const ListBoxState& state, HDC dc, int index, const ItemColours& colours, bool enabled)
{
    RECT item = ItemRect(state, index);
    bool selected = index == state.items.Selection();
    // The selected row gets the highlight even in a disabled list; other rows draw on the
    // background Paint already filled.
    if (selected) {
        FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, enabled ? colours.text : GetSysColor(COLOR_GRAYTEXT));
    }
    const std::wstring& text = state.items.At(index).text;
    // Text is centred in the row: a 20-pixel row and a 16-pixel font give y = top + 2.
    int y = item.top + (state.itemHeight - static_cast<int>(state.fontMetrics.tmHeight)) / 2;
    // The tab origin is the text start, so tab stops scroll with the row; the ExtTextOutW branch
    // clips to the row instead.
    if (state.style & LBS_USETABSTOPS)
        TabbedTextOutW(dc, item.left + kTextIndent, y, text.c_str(), static_cast<int>(text.size()), static_cast<int>(state.tabStops.size()), state.tabStops.data(), item.left + kTextIndent);
    else
        ExtTextOutW(dc, item.left + kTextIndent, y, ETO_CLIPPED, &item, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void Paint(ListBoxState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(state.self, &paint);
    // Without a WM_SETFONT the system font is used.
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(SYSTEM_FONT));
    ItemColours colours = AskColours(state, dc);
    // Only the update area is filled; WM_ERASEBKGND skips erasing, so this is the sole background
    // fill.
    FillRect(dc, &paint.rcPaint, colours.background);
    SetBkMode(dc, TRANSPARENT);
    bool enabled = IsWindowEnabled(state.self);
    // One row past the visible count includes the partly shown bottom row: top 10 and 6 visible
    // draws rows 10 to 16 where they exist.
    int last = std::min(state.items.Count(), state.items.TopIndex() + VisibleCount(state) + 1);
    for (int index = state.items.TopIndex(); index < last; ++index) {
        RECT item = ItemRect(state, index), overlap;
        // Rows outside the update rectangle are not drawn.
        if (!IntersectRect(&overlap, &item, &paint.rcPaint))
            continue;
        if (IsOwnerDrawn(state))
            DrawOwnerItem(state, dc, index, enabled);
        else
            DrawTextItem(state, dc, index, colours, enabled);
    }
    // The caret is the focus rectangle; an empty list shows it on its first row.
    if (state.focused && !IsOwnerDrawn(state) && (state.items.IsValid(state.caret) || state.items.Count() == 0)) {
        RECT item = ItemRect(state, state.items.Count() ? state.caret : 0);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawFocusRect(dc, &item);
    }
    SelectObject(dc, oldFont);
    EndPaint(state.self, &paint);
}

// ---- the mouse

void TrackTo(ListBoxState& state, POINT point)
{
    int index = ItemAt(state, point).first;
    RECT client = ClientRect(state);
    // The timer runs only while the pointer is above or below the client area.
    state.dragDirection = point.y < 0 ? -1 : point.y >= client.bottom ? 1 : 0;
    if (state.dragDirection)
        SetTimer(state.self, kDragScrollTimer, kDragScrollInterval, nullptr);
    else
        KillTimer(state.self, kDragScrollTimer);
    // With no items the timer is still set but there is nothing to select.
    if (state.items.Count() == 0)
        return;
    // Above or below the rows the selection steps one item past the visible ones.
    if (state.dragDirection < 0)
        index = std::max(0, state.items.TopIndex() - 1);
    else if (state.dragDirection > 0)
        index = std::min(state.items.Count() - 1, state.items.TopIndex() + VisibleCount(state));
    Select(state, index);
    EnsureVisible(state, index);
}

void OnLButtonDown(ListBoxState& state, POINT point)
{
    // A combo box's drop-down selects without taking the focus.
    if (!(state.style & LBS_COMBOBOX) && GetFocus() != state.self)
        SetFocus(state.self);
    SetCapture(state.self);
    state.tracking = true;
    // Recorded before TrackTo moves the selection.
    state.selectionAtPress = state.items.Selection();
    TrackTo(state, point);
}

void EndTracking(ListBoxState& state)
{
    // Shared by button-up and by losing the capture; neither path's tracking stops the selection
    // already made.
    state.tracking = false;
    state.dragDirection = 0;
    KillTimer(state.self, kDragScrollTimer);
}

void OnLButtonUp(ListBoxState& state)
{
    // A button-up without a press in this list is ignored.
    if (!state.tracking)
        return;
    EndTracking(state);
    if (GetCapture() == state.self)
        ReleaseCapture();
    // Returning to the item selected at press time sends no notice.
    if (state.items.Selection() != state.selectionAtPress)
        Notify(state, LBN_SELCHANGE);
}

void OnDoubleClick(ListBoxState& state, POINT point)
{
    // Replays a press and release, which may report LBN_SELCHANGE before the double click.
    OnLButtonDown(state, point);
    OnLButtonUp(state);
    // LBN_DBLCLK only when the point is over an item.
    if (!ItemAt(state, point).second)
        Notify(state, LBN_DBLCLK);
}

void OnDragScrollTimer(ListBoxState& state)
{
    // A tick left over after tracking ended or the pointer came back stops the timer.
    if (!state.tracking || !state.dragDirection) {
        KillTimer(state.self, kDragScrollTimer);
        return;
    }
    // Steps from the caret: caret 4 while above the rows moves to 3.
    int index = std::clamp(state.caret + state.dragDirection, 0, std::max(0, state.items.Count() - 1));
    Select(state, index);
    EnsureVisible(state, index);
}

// ---- the keyboard

// The item a moving key goes to (before clamping), or nothing for other keys.
std::optional<int> KeyTarget(const ListBoxState& state, int key)
{
    // A page is one row less than the visible count so one row stays in view: 6 visible gives 5.
    int page = std::max(1, VisibleCount(state) - 1);
    switch (key) {
    case VK_UP:
    // May be -1 or past the end; OnKeyDown clamps it.
    case VK_LEFT: return state.caret - 1;
    // With nothing selected the first step takes the caret item itself.
    case VK_DOWN:
    case VK_RIGHT: return state.items.Selection() == ItemList::kNone ? state.caret : state.caret + 1;
    case VK_PRIOR: return state.caret - page;
    case VK_NEXT: return state.caret + page;
    case VK_HOME: return 0;
    case VK_END: return state.items.Count() - 1;
    default: return std::nullopt;
    }
}

void OnKeyDown(ListBoxState& state, int key)
{
    if (state.style & LBS_WANTKEYBOARDINPUT) {
        // wParam carries the key in the low word and the caret in the high word; -2 means the
        // owner handled it, 0 or more is the item to select, other negatives fall through to the
        // default keys.
        LRESULT answer = SendMessageW(state.owner, WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(key), static_cast<WORD>(state.caret)), reinterpret_cast<LPARAM>(state.self));
        if (answer == -2)
            return;
        if (answer >= 0) {
            SelectByUser(state, static_cast<int>(answer));
            return;
        }
    }
    std::optional<int> target = KeyTarget(state, key);
    // An empty list has nowhere to move.
    if (!target || state.items.Count() == 0)
        return;
    SelectByUser(state, std::clamp(*target, 0, state.items.Count() - 1));
}

void OnChar(ListBoxState& state, wchar_t typed)
{
    // Control characters such as Enter, Tab and Backspace are not typed-ahead.
    if (typed < L' ')
        return;
    int found = ItemList::kNone;
    if (state.hasStrings) {
        // Keys are timed by when they were typed: a program that fell behind reads them together.
        found = state.items.TypeAhead(typed, static_cast<DWORD>(GetMessageTime()), kTypeAheadPause);
    } else if (state.style & LBS_WANTKEYBOARDINPUT) {
        // A list without texts can only type-ahead through its owner; a negative answer selects
        // nothing.
        LRESULT answer = SendMessageW(state.owner, WM_CHARTOITEM, MAKEWPARAM(static_cast<WORD>(typed), static_cast<WORD>(state.caret)), reinterpret_cast<LPARAM>(state.self));
        found = answer >= 0 ? static_cast<int>(answer) : ItemList::kNone;
    }
    if (found != ItemList::kNone)
        SelectByUser(state, found);
}

// ---- the list's messages

std::wstring TextArgument(LPARAM lParam)
{
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    // A null pointer is taken as empty text.
    return text ? std::wstring(text) : std::wstring();
}

LRESULT OnAdd(ListBoxState& state, int index, LPARAM lParam, bool sorted)
{
    // For text lists lParam is the text and the data starts at 0; otherwise lParam is the item
    // data and the text stays empty.
    std::wstring text = state.hasStrings ? TextArgument(lParam) : std::wstring();
    ULONG_PTR data = state.hasStrings ? 0 : static_cast<ULONG_PTR>(lParam);
    // Add lets ItemList place the item, sorted only for LBS_SORT lists with texts; Insert uses the
    // caller's index.
    int added = sorted ? state.items.Add(std::move(text), data) : state.items.Insert(index, std::move(text), data);
    if (added == ItemList::kNone)
        return LB_ERR;
    // Every row from the new item down moved.
    InvalidateFrom(state, added);
    UpdateScrollBars(state);
    return added;
}

LRESULT OnDelete(ListBoxState& state, int index)
{
    if (!state.items.IsValid(index))
        return LB_ERR;
    // Repaints before deleting, while the rows still match their items.
    InvalidateFrom(state, index);
    state.items.Delete(index);
    // The caret stays inside the shortened list, 0 when it is empty.
    state.caret = std::clamp(state.caret, 0, std::max(0, state.items.Count() - 1));
    UpdateScrollBars(state);
    // Answers with the number of items left.
    return state.items.Count();
}

void OnReset(ListBoxState& state)
{
    state.items.Reset();
    // The caret and the horizontal scroll start over; the extent is kept.
    state.caret = 0;
    state.horizontalOffset = 0;
    InvalidateRect(state.self, nullptr, TRUE);
    UpdateScrollBars(state);
}

LRESULT OnGetText(const ListBoxState& state, int index, LPARAM buffer)
{
    if (!state.items.IsValid(index))
        return LB_ERR;
    if (!state.hasStrings) {
        // Lists without texts hand out the item data.
        if (buffer)
            std::memcpy(reinterpret_cast<void*>(buffer), &state.items.At(index).data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    const std::wstring& text = state.items.At(index).text;
    if (auto* out = reinterpret_cast<LPWSTR>(buffer))
        std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
    // The length excludes the terminator, like LB_GETTEXTLEN.
    return static_cast<LRESULT>(text.size());
}

LRESULT OnFind(const ListBoxState& state, int after, LPARAM lParam, bool exact)
{
    int found;
    // Lists without texts compare lParam with each item's data; `after` is handed to ItemList as
    // the search start.
    if (!state.hasStrings)
        found = state.items.FindData(static_cast<ULONG_PTR>(lParam), after);
    else if (exact)
        found = state.items.FindExact(TextArgument(lParam), after);
    else
        found = state.items.FindPrefix(TextArgument(lParam), after);
    return found == ItemList::kNone ? LB_ERR : found;
}

LRESULT OnSetCurrentSelection(ListBoxState& state, int index)
{
    // An index out of range clears the selection and fails.
    if (index != ItemList::kNone && !state.items.IsValid(index)) {
        Select(state, ItemList::kNone);
        return LB_ERR;
    }
    Select(state, index);
    if (index != ItemList::kNone)
        EnsureVisible(state, index);
    // Clearing with kNone also answers LB_ERR; neither path notifies.
    return index == ItemList::kNone ? LB_ERR : index;
}

LRESULT OnSetItemHeight(ListBoxState& state, int height)
{
    // Heights from 1 to 255 are accepted.
    if (height <= 0 || height > kMaxItemHeight)
        return LB_ERR;
    state.itemHeight = height;
    // More or fewer rows now fit, so the top index is bounded again.
    state.items.SetTopIndex(state.items.TopIndex(), VisibleCount(state));
    InvalidateRect(state.self, nullptr, TRUE);
    UpdateScrollBars(state);
    return LB_OKAY;
}

void SetTabStops(ListBoxState& state, int count, const int* dialogUnits)
{
    // The low word is the base width; a horizontal dialog unit is a quarter of it.
    int unit = LOWORD(GetDialogBaseUnits());
    state.tabStops.clear();
    // No count or no array gives one default stop.
    if (count <= 0 || !dialogUnits) {
        state.tabStops.push_back(kDefaultTabStop * unit / 4);
        return;
    }
    for (int i = 0; i < count; ++i)
        state.tabStops.push_back(dialogUnits[i] * unit / 4);
}

// Shrinks the window to whole rows unless LBS_NOINTEGRALHEIGHT says otherwise.
void KeepIntegralHeight(ListBoxState& state)
{
    // A zero height would make the modulo below divide by zero.
    if (state.style & LBS_NOINTEGRALHEIGHT || state.itemHeight <= 0)
        return;
    RECT client = ClientRect(state);
    // A client 100 high with 16-pixel rows has 4 pixels extra, so the window shrinks by 4.
    int extra = client.bottom % state.itemHeight;
    // A window shorter than one row is left as it is.
    if (extra == 0 || client.bottom < state.itemHeight)
        return;
    RECT window {};
    GetWindowRect(state.self, &window);
    // The resize brings a WM_SIZE, which calls this again and finds no extra pixels.
    SetWindowPos(state.self, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OnSetFont(ListBoxState& state, HFONT font, bool redraw)
{
    state.font = font;
    state.fontMetrics = gdi::FontMetrics(font);
    // Owner-drawn rows keep the height the owner measured.
    if (!IsOwnerDrawn(state))
        state.itemHeight = state.fontMetrics.tmHeight;
    KeepIntegralHeight(state);
    UpdateScrollBars(state);
    if (redraw)
        InvalidateRect(state.self, nullptr, TRUE);
}

void OnScroll(ListBoxState& state, bool vertical, WORD request)
{
    int current = vertical ? state.items.TopIndex() : state.horizontalOffset;
    // A horizontal line is an average character width, a vertical line one item.
    int line = vertical ? 1 : std::max(1, static_cast<int>(state.fontMetrics.tmAveCharWidth));
    // A vertical page keeps one row of context, a horizontal page is the client width.
    int page = vertical ? std::max(1, VisibleCount(state) - 1) : std::max(1, static_cast<int>(ClientRect(state).right));
    int target = current;
    switch (request) {
    case SB_LINEUP: target = current - line; break;
    case SB_LINEDOWN: target = current + line; break;
    case SB_PAGEUP: target = current - page; break;
    case SB_PAGEDOWN: target = current + page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The whole position: the request has room for its low 16 bits only.
        SCROLLINFO info { sizeof info, SIF_TRACKPOS };
        GetScrollInfo(state.self, vertical ? SB_VERT : SB_HORZ, &info);
        target = info.nTrackPos;
        break;
    }
    case SB_TOP: target = 0; break;
    // These targets lie past the end; ScrollHorizontally clamps, and SetTop leaves the bound to
    // SetTopIndex.
    case SB_BOTTOM: target = vertical ? state.items.Count() : state.horizontalExtent; break;
    // Other requests, such as SB_ENDSCROLL, change nothing.
    default: return;
    }
    if (vertical)
        SetTop(state, target);
    else
        ScrollHorizontally(state, target);
}

void MeasureOwnerDrawnItems(ListBoxState& state)
{
    // The current height is offered as the default; itemID is 0 because one answer sets every row.
    MEASUREITEMSTRUCT measure { state.controlType, state.controlId, 0, 0, static_cast<UINT>(state.itemHeight), 0 };
    SendMessageW(state.owner, WM_MEASUREITEM, state.controlId, reinterpret_cast<LPARAM>(&measure));
    // The answer is held to 1 to 255 pixels.
    state.itemHeight = std::clamp(static_cast<int>(measure.itemHeight), 1, kMaxItemHeight);
}

void OnNcCreate(HWND window, const CREATESTRUCTW& create)
{
    DWORD style = static_cast<DWORD>(create.style);
    bool ownerDrawn = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    // Owner-drawn lists keep texts only with LBS_HASSTRINGS.
    bool hasStrings = !ownerDrawn || (style & LBS_HASSTRINGS);
    ListBoxState* state = State::Make(window);
    // Sorting needs texts, so a sorted list without them stays in insertion order.
    state->items = ItemList(hasStrings && (style & LBS_SORT));
    state->self = window;
    state->style = style;
    state->hasStrings = hasStrings;
    state->wantsVerticalBar = style & WS_VSCROLL;
    state->wantsHorizontalBar = style & WS_HSCROLL;
    state->notify = GetParent(window);
    state->owner = state->notify;
    state->itemWindow = window;
    // A child window's hMenu carries its control id.
    state->controlId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(create.hMenu));
    if ((style & LBS_COMBOBOX) && create.lpCreateParams) {
        // The drop-down of a combo box: its items are the combo box's, for the combo box's parent.
        HWND combo = static_cast<HWND>(create.lpCreateParams);
        state->notify = combo;
        state->owner = GetParent(combo);
        state->itemWindow = combo;
        state->controlType = ODT_COMBOBOX;
        state->controlId = static_cast<UINT>(GetDlgCtrlID(combo));
    }
    // Starts with the single default tab stop.
    SetTabStops(*state, 0, nullptr);
    state->fontMetrics = gdi::FontMetrics(nullptr);
    // Rows start at the height of the default metrics until WM_SETFONT measures a font.
    state->itemHeight = state->fontMetrics.tmHeight;
}

} // namespace

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The state must exist before any later message looks it up.
        OnNcCreate(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ListBoxState* state = StateOf(window);
    // Messages that arrive before WM_NCCREATE find no state.
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    ListBoxState& s = *state;
    // Decoded once for the cases below; the signed cast keeps a -1 wParam at -1.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    switch (message) {
    case WM_CREATE:
        // Owner-drawn lists ask their owner for the row height once, here.
        if (IsOwnerDrawn(s))
            MeasureOwnerDrawnItems(s);
        KeepIntegralHeight(s);
        UpdateScrollBars(s);
        return 0;
    case WM_NCDESTROY:
        // The state is freed here and no later message reaches it.
        State::Delete(window);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SIZE:
        KeepIntegralHeight(s);
        // The visible count changed with the size, so the top index is bounded again.
        s.items.SetTopIndex(s.items.TopIndex(), VisibleCount(s));
        UpdateScrollBars(s);
        return 0;
    case WM_STYLECHANGED:
        // Only the style bits change; hasStrings, the sort order and the scroll-bar wishes stay as
        // set at creation.
        if (wParam == static_cast<WPARAM>(GWL_STYLE))
            s.style = reinterpret_cast<const STYLESTRUCT*>(lParam)->styleNew;
        return 0;
    case WM_ERASEBKGND: return 1; // WM_PAINT fills the background with the owner's brush
    case WM_PAINT: Paint(s); return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    case WM_SETFONT: OnSetFont(s, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    // Lets a dialog pass arrows and characters to the list.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        s.focused = true;
        // Repaints the caret row so its focus rectangle appears or goes.
        InvalidateItem(s, s.caret);
        Notify(s, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        InvalidateItem(s, s.caret);
        Notify(s, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(s, point); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(s, point); return 0;
    case WM_MOUSEMOVE:
        if (s.tracking)
            TrackTo(s, point);
        return 0;
    case WM_LBUTTONUP: OnLButtonUp(s); return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window stops tracking; the selection stays and no
        // LBN_SELCHANGE follows.
        if (reinterpret_cast<HWND>(lParam) != window)
            EndTracking(s);
        return 0;
    case WM_TIMER:
        if (wParam == kDragScrollTimer)
            OnDragScrollTimer(s);
        return 0;
    case WM_MOUSEWHEEL: {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // One notch of 120 with 3 lines moves the top up 3 items; a negative delta scrolls down.
        SetTop(s, s.items.TopIndex() - GET_WHEEL_DELTA_WPARAM(wParam) * static_cast<int>(lines) / WHEEL_DELTA);
        return 0;
    }
    case WM_VSCROLL: OnScroll(s, true, LOWORD(wParam)); return 0;
    case WM_HSCROLL: OnScroll(s, false, LOWORD(wParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(s, static_cast<int>(wParam)); return 0;
    case WM_CHAR: OnChar(s, static_cast<wchar_t>(wParam)); return 0;

    // The index is unused because ItemList chooses the position.
    case LB_ADDSTRING: return OnAdd(s, ItemList::kNone, lParam, true);
    case LB_INSERTSTRING: return OnAdd(s, index, lParam, false);
    case LB_DELETESTRING: return OnDelete(s, index);
    case LB_RESETCONTENT: OnReset(s); return LB_OKAY;
    case LB_GETCOUNT: return s.items.Count();
    case LB_GETCURSEL: return s.items.Selection() == ItemList::kNone ? LB_ERR : s.items.Selection();
    case LB_SETCURSEL: return OnSetCurrentSelection(s, index);
    // 1 for the selected item, 0 for any other.
    case LB_GETSEL: return s.items.IsValid(index) ? LRESULT(index == s.items.Selection()) : LB_ERR;
    case LB_GETTEXT: return OnGetText(s, index, lParam);
    case LB_GETTEXTLEN:
        return !s.items.IsValid(index) ? LB_ERR : s.hasStrings ? static_cast<LRESULT>(s.items.At(index).text.size()) : LRESULT(sizeof(ULONG_PTR));
    case LB_FINDSTRING: return OnFind(s, index, lParam, false);
    case LB_FINDSTRINGEXACT: return OnFind(s, index, lParam, true);
    case LB_SELECTSTRING: {
        LRESULT found = OnFind(s, index, lParam, false);
        // A selection made this way sends no notification.
        return found == LB_ERR ? LB_ERR : OnSetCurrentSelection(s, static_cast<int>(found));
    }
    case LB_GETITEMDATA: return s.items.IsValid(index) ? static_cast<LRESULT>(s.items.At(index).data) : LB_ERR;
    case LB_SETITEMDATA: return s.items.SetData(index, static_cast<ULONG_PTR>(lParam)) ? LB_OKAY : LB_ERR;
    case LB_GETTOPINDEX: return s.items.TopIndex();
    case LB_SETTOPINDEX:
        // Top index 0 is accepted on an empty list.
        if (!s.items.IsValid(index) && !(index == 0 && s.items.Count() == 0))
            return LB_ERR;
        SetTop(s, index);
        return LB_OKAY;
    case LB_GETCARETINDEX: return s.caret;
    case LB_SETCARETINDEX:
        if (!s.items.IsValid(index))
            return LB_ERR;
        // Moves only the caret; the selection stays.
        InvalidateItem(s, s.caret);
        s.caret = index;
        InvalidateItem(s, index);
        EnsureVisible(s, index);
        return LB_OKAY;
    case LB_GETITEMHEIGHT: return s.itemHeight;
    // The low word is read as signed so a negative height is rejected.
    case LB_SETITEMHEIGHT: return OnSetItemHeight(s, static_cast<int>(static_cast<SHORT>(LOWORD(lParam))));
    case LB_GETHORIZONTALEXTENT: return s.horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
        // wParam is the extent in pixels; negative values become 0.
        s.horizontalExtent = std::max(0, index);
        UpdateScrollBars(s);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    // wParam is the count and lParam the array of stops in dialog units.
    case LB_SETTABSTOPS: SetTabStops(s, index, reinterpret_cast<const int*>(lParam)); InvalidateRect(window, nullptr, TRUE); return TRUE;
    case LB_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        // Row 0 of an empty list has a rectangle, where the focus rectangle is drawn.
        if (!rect || (!s.items.IsValid(index) && !(index == 0 && s.items.Count() == 0)))
            return LB_ERR;
        *rect = ItemRect(s, index);
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        auto [item, outside] = ItemAt(s, point);
        // The low word holds the item, the high word 1 when the point is outside every item.
        return MAKELRESULT(static_cast<WORD>(item), outside ? 1 : 0);
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

ATOM RegisterListBoxClass()
{
    // The extra bytes hold the ListBoxState that ListBoxProcedure creates.
    return RegisterControlClass(L"ListBox", ListBoxProcedure, State::kExtraBytes);
}

} // namespace fln::user
