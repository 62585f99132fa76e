/*
 * Implements a dockable toolbar whose buttons are owned SECStdBtn objects in m_btns, built from a
 * command-id list, a toolbar resource or TBBUTTON messages, with per-id button classes looked up
 * in button-map tables. Layout is cached per shape (horizontal dock, vertical dock, floating):
 * CalcDynamicLayout and CalcLayout decide whether to place anew, LayOutButtons splits the shown
 * buttons into rows and marks each row end with TBBS_WRAPPED, and PlaceButtons sets the positions.
 * The mouse handlers run a press cycle held in m_nPressed under mouse capture and send WM_COMMAND
 * to the owner window on release. Flat bars keep a hot button in m_nHot, and m_nTracking holds a
 * button whose menu is dropped. Command-UI handlers reach button styles through a CCmdUI subclass;
 * m_nHot and m_nPressed use -1 for none and are shifted when buttons are inserted or removed.
 */
#include "commandbars/CustomToolBar.h"

#include "commandbars/ToolBarLayout.h"
#include "framework/BmpMgr.h"
#include "platform/gdi/SysColors.h"
#include "platform/mfc/DockBar.h"

#include <algorithm>

// FLN_MSG sends WM_CANCELMODE to OnCancelMode and returns 0, and TB_ADDBUTTONSA and
// TB_DELETEBUTTON let the bar answer the common toolbar's button messages.
IMPLEMENT_DYNCREATE(SECCustomToolBar, SECControlBar)

BEGIN_MESSAGE_MAP(SECCustomToolBar, SECControlBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    FLN_MSG(WM_CANCELMODE, 0, 0, 0, self->OnCancelMode(); return 0;)
    ON_WM_SYSCOLORCHANGE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_NCPAINT()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(TB_ADDBUTTONSA, OnAddButtons)
    ON_MESSAGE(TB_DELETEBUTTON, OnDeleteButton)
END_MESSAGE_MAP()

namespace {

using fln::commandbars::ToolBarItem;
using fln::commandbars::ToolBarMetrics;

// The bars that users make themselves have ids from here on; such a bar goes when its last
// button does.
constexpr UINT kFirstUserBarId = 59424;

// The command-UI state of one button: enabling and checking go to the button's style. A button
// that no handler checks in an update shows unchecked, so that a check another page set goes.
class SECCustomToolCmdUI : public CCmdUI {
public:
    // Clears TBBS_DISABLED and sets it again only when on is FALSE; setting m_bEnableChanged tells
    // CCmdUI::DoUpdate that a handler answered, so it won't disable the button for lack of one.
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        const DWORD style = Bar().GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
        Bar().SetButtonStyle(static_cast<int>(m_nIndex), on ? style : style | TBBS_DISABLED);
    }
    // Makes the button a check box: 1 adds TBBS_CHECKED, 2 adds TBBS_INDETERMINATE, and any other
    // value leaves both clear; m_checkSet records the call for UpdateButton.
    void SetCheck(int check) override
    {
        m_checkSet = true;
        DWORD style = (Bar().GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE)) | TBBS_CHECKBOX;
        if (check == 1)
            style |= TBBS_CHECKED;
        else if (check == 2)
            style |= TBBS_INDETERMINATE;
        Bar().SetButtonStyle(static_cast<int>(m_nIndex), style);
    }
    // Text from handlers is ignored; a button's look comes only from its style.
    void SetText(LPCWSTR) override {}

    // Aims the shared CCmdUI at the button at index, using its command id for routing, runs
    // DoUpdate, and afterwards strips any checked or indeterminate state when no handler called
    // SetCheck.
    void UpdateButton(int index, CCmdTarget* target, BOOL disableIfNoHandler)
    {
        m_nID = Bar().GetButton(index)->m_nID;
        m_nIndex = static_cast<UINT>(index);
        m_checkSet = false;
        DoUpdate(target, disableIfNoHandler);
        const DWORD style = Bar().GetButtonStyle(index);
        if (!m_checkSet && (style & (TBBS_CHECKED | TBBS_INDETERMINATE)))
            Bar().SetButtonStyle(index, style & ~(TBBS_CHECKED | TBBS_INDETERMINATE));
    }

private:
    // m_pOther holds the bar; OnUpdateCmdUI and UpdateButtonCmdUI set it before any update.
    SECCustomToolBar& Bar() const { return *static_cast<SECCustomToolBar*>(m_pOther); }

    bool m_checkSet = false;
};

} // namespace

// The bar starts with a bitmap manager of its own, released in the destructor or when SetBmpMgr
// replaces it; top and bottom borders default to 3 pixels.
SECCustomToolBar::SECCustomToolBar()
    : m_pBmpMgr(new SECBmpMgr)
{
    m_cyTopBorder = m_cyBottomBorder = 3;
}

SECCustomToolBar::~SECCustomToolBar()
{
    if (m_hWnd)
        DestroyWindow(); // while the buttons the window's messages reach still exist
    // Release rather than delete, since SetBmpMgr can hand the bar a manager that others also
    // reference.
    m_pBmpMgr->Release();
}

// SEC_TBS_NARROWBORDERS narrows the borders to 1 before the window exists, so the first layout
// uses them. The alternate caption and fixed-size styles are always added, and every shape cache
// is marked stale whether or not creation succeeded.
BOOL SECCustomToolBar::CreateEx(DWORD ctrlStyle, CWnd* parent, DWORD style, UINT id, LPCWSTR title)
{
    if (ctrlStyle & SEC_TBS_NARROWBORDERS)
        m_cyTopBorder = m_cyBottomBorder = 1;
    const BOOL created = SECControlBar::CreateEx(title, id, style, ctrlStyle | CBRS_EX_ALTCAPTION | CBRS_EX_FIXEDSIZE, CRect(), parent);
    MarkLayoutDirty();
    return created;
}

// ---- buttons

BOOL SECCustomToolBar::LoadToolBar(LPCWSTR resource)
{
    // Fails without touching the buttons when the template can't be loaded or its bitmap can't
    // join the manager; the template's commands become button ids.
    const auto toolBar = LoadToolBarTemplate(resource);
    if (!toolBar || !m_pBmpMgr->AddToolBarResource(resource))
        return FALSE;
    const std::vector<UINT> ids(toolBar->commands.begin(), toolBar->commands.end());
    return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

// Replaces all buttons and returns TRUE in every case; a null ids array leaves the bar empty. A
// zero id gives a separator, so {ID_A, 0, ID_B} gives button, separator, button.
BOOL SECCustomToolBar::SetButtons(const UINT* ids, int count)
{
    RemoveAllButtons();
    for (int i = 0; ids && i < count; ++i)
        m_btns.emplace_back(ids[i] ? CreateButton(ids[i]) : CreateSeparator());
    MarkLayoutDirty();
    return TRUE;
}

// Every button with this id gets the call, so duplicates each receive it; an unknown id does
// nothing.
void SECCustomToolBar::InformBtn(UINT id, UINT code, void* data)
{
    for (const auto& button : m_btns)
        if (button->m_nID == id)
            button->InformBtn(code, data);
}

// The pressed, hot and tracked indices go to -1 along with the buttons, so none points into the
// emptied list.
void SECCustomToolBar::RemoveAllButtons()
{
    m_nHot = m_nPressed = m_nTracking = -1;
    m_btns.clear();
    MarkLayoutDirty();
}

SECStdBtn* SECCustomToolBar::CreateButton(UINT id, SECCustomToolBar* ownerBar)
{
    // The last record of the bar's own table decides; only without one, the menu table's.
    const SECBtnMapEntry* record = nullptr;
    // Each table ends at an entry whose pClass is null, and a null table pointer is skipped.
    for (const SECBtnMapEntry* table : { m_pBtnMap, m_pMenuBtnMap }) {
        for (const SECBtnMapEntry* entry = table; entry && entry->pClass; ++entry)
            if (entry->nID == id)
                record = entry;
        if (record)
            break;
    }
    // Without a record a plain SECStdBtn is made; with one, the record's class factory makes the
    // button and the record's style is applied.
    SECStdBtn* button = record ? record->pClass->pfnCreate() : new SECStdBtn;
    if (record)
        button->SetStyle(record->dwStyle);
    button->m_nID = id;
    int image = 0;
    // Menu buttons get no image lookup and keep image 0; other buttons also end with 0 when no
    // image is found, because GetImageIndex zeroes the index first.
    if (button->m_nType != SECStdBtn::kMenu)
        GetImageIndex(id, image);
    button->m_nImage = image;
    // ownerBar lets a button be built for another bar, which then supplies the Init owner and
    // orientation.
    SECCustomToolBar* owner = ownerBar ? ownerBar : this;
    button->Init(owner, record ? record->extra : nullptr);
    button->SetVertical(owner->m_bVertical);
    return button;
}

// A separator's width is the owner's m_nSepWidth and its height the owner's button height;
// MatchSeparatorsOfRow and InsertButton may change the height later.
SECStdBtn* SECCustomToolBar::CreateSeparator(SECCustomToolBar* ownerBar)
{
    SECCustomToolBar* owner = ownerBar ? ownerBar : this;
    auto* separator = new SECStdBtn;
    separator->SetStyle(TBBS_SEPARATOR);
    separator->m_pToolBar = owner;
    separator->m_cx = owner->m_nSepWidth;
    separator->m_cy = owner->GetButtonHeight();
    separator->SetVertical(owner->m_bVertical);
    return separator;
}

// A row ends at a button with TBBS_WRAPPED: first walks back until the previous button wraps, last
// walks forward until the current one wraps or the list ends. With wraps on buttons 2 and 5 of
// eight, index 4 gives {3, 5}. index must be valid.
std::pair<int, int> SECCustomToolBar::RowAround(int index) const
{
    int first = index, last = index;
    while (first > 0 && !(m_btns[first - 1]->m_nStyle & TBBS_WRAPPED))
        --first;
    while (last + 1 < GetButtonCount() && !(m_btns[last]->m_nStyle & TBBS_WRAPPED))
        ++last;
    return { first, last };
}

// Every separator in the row takes the height of the row's tallest real button.
void SECCustomToolBar::MatchSeparatorsOfRow(int index)
{
    const auto [first, last] = RowAround(index);
    int tallest = 0;
    for (int i = first; i <= last; ++i)
        if (!m_btns[i]->IsSeparator())
            tallest = std::max(tallest, m_btns[i]->m_cy);
    // With m_nSepWidth 6 this gives 6 * 2 / 3 = 4 pixels.
    if (tallest == 0)
        tallest = m_nSepWidth * 2 / 3; // a row of separators only
    for (int i = first; i <= last; ++i)
        if (m_btns[i]->IsSeparator())
            m_btns[i]->m_cy = tallest;
}

// index is clamped, so -1 inserts at the front and any larger index appends. The row is found from
// the wrap flags of the last layout.
void SECCustomToolBar::InsertButton(int index, UINT id, BOOL separator, BOOL noRedraw)
{
    index = std::clamp(index, 0, GetButtonCount());
    SECStdBtn* button = separator ? CreateSeparator() : CreateButton(id);
    m_btns.insert(m_btns.begin() + index, std::unique_ptr<SECStdBtn>(button));
    const auto [first, last] = RowAround(index);
    // A new separator takes the height of its row's tallest button; a new button raises any
    // shorter separator in its row to its own height but never lowers one.
    if (separator) {
        int tallest = 0;
        for (int i = first; i <= last; ++i)
            if (!m_btns[i]->IsSeparator())
                tallest = std::max(tallest, m_btns[i]->m_cy);
        if (tallest > 0)
            button->m_cy = tallest;
    } else {
        for (int i = first; i <= last; ++i)
            if (m_btns[i]->IsSeparator())
                m_btns[i]->m_cy = std::max(m_btns[i]->m_cy, button->m_cy);
    }
    // The width used for LM_MRUWIDTH and floating layouts grows by the new button's width.
    m_nMRUWidth += button->m_cx;
    // Indices at or after the insertion point move up by one; the hot index is shifted only on
    // flat bars.
    if (IsFlat() && m_nHot >= index)
        ++m_nHot;
    if (m_nPressed >= index)
        ++m_nPressed;
    MarkLayoutDirty();
    // The new button gets its enabled and checked state now rather than at the next idle update.
    UpdateButtonCmdUI(index);
    // noRedraw lets callers such as AddButtons batch inserts and lay out once at the end.
    if (!noRedraw)
        RelayoutAndRepaint();
}

// Returns FALSE for a bad index, for an emptied user-made bar and whenever no buttons are left;
// otherwise TRUE.
BOOL SECCustomToolBar::RemoveButton(int index, BOOL noRedraw)
{
    if (index < 0 || index >= GetButtonCount())
        return FALSE;
    // Removing the pressed button ends the press and frees the capture taken in PressButton.
    if (m_nPressed == index) {
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        m_nPressed = -1;
    }
    m_btns.erase(m_btns.begin() + index);
    // Separator heights are recomputed for the row that now holds the removed button's neighbour.
    if (!m_btns.empty())
        MatchSeparatorsOfRow(std::min(index, GetButtonCount() - 1));
    // A separator the removal leaves first, last or next to another one goes too.
    int shift = 1;
    auto isSeparator = [&](int i) { return i >= 0 && i < GetButtonCount() && m_btns[i]->IsSeparator(); };
    if (index == 0 && isSeparator(0)) {
        m_btns.erase(m_btns.begin());
        shift = 2;
    } else if (isSeparator(GetButtonCount() - 1)) {
        m_btns.pop_back();
    } else if (isSeparator(index - 1) && isSeparator(index)) {
        m_btns.erase(m_btns.begin() + index);
        shift = 2;
    }
    if (m_nHot == index) {
        m_nHot = -1;
    } else if (m_nHot > index) {
        m_nHot = std::max(-1, m_nHot - shift);
    }
    if (m_nPressed > index)
        m_nPressed -= shift;
    MarkLayoutDirty();
    // A user-made bar left empty destroys its window unless noRedraw is set, and reports FALSE.
    if (m_btns.empty() && static_cast<UINT>(GetDlgCtrlID()) >= kFirstUserBarId) {
        if (!noRedraw)
            DestroyWindow();
        return FALSE;
    }
    if (!noRedraw)
        RelayoutAndRepaint();
    return !m_btns.empty();
}

// Appends each TBBUTTON, with a zero idCommand as a separator; only the last insert redraws.
// fsState goes into the style's upper word and fsStyle into its lower bits, so fsState 0x04 adds
// 0x40000.
BOOL SECCustomToolBar::AddButtons(int count, const TBBUTTON* buttons)
{
    for (int i = 0; buttons && i < count; ++i) {
        const TBBUTTON& entry = buttons[i];
        const int index = GetButtonCount();
        InsertButton(index, static_cast<UINT>(entry.idCommand), entry.idCommand == 0, i + 1 < count);
        SECStdBtn* button = m_btns[index].get();
        button->SetStyle(button->GetStyle() | (static_cast<DWORD>(entry.fsState) << 16) | entry.fsStyle);
    }
    return TRUE;
}

// Linear search by pointer; -1 when the button isn't on this bar.
int SECCustomToolBar::GetButtonIndex(const SECStdBtn* button) const
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (m_btns[i].get() == button)
            return i;
    return -1;
}

// An invalid index yields an empty rectangle instead of leaving rect untouched.
void SECCustomToolBar::GetItemRect(int index, LPRECT rect) const
{
    if (const SECStdBtn* button = GetButton(index))
        *rect = button->GetRect();
    else
        *rect = CRect();
}

// An invalid index reads as style 0.
DWORD SECCustomToolBar::GetButtonStyle(int index) const
{
    const SECStdBtn* button = GetButton(index);
    return button ? button->GetStyle() : 0;
}

// Only a real change repaints, so the idle command-UI pass, which sets styles on every run,
// doesn't invalidate unchanged buttons.
void SECCustomToolBar::SetButtonStyle(int index, DWORD style)
{
    SECStdBtn* button = GetButton(index);
    if (!button || button->GetStyle() == style)
        return;
    button->SetStyle(style);
    InvalidateButton(index);
}

void SECCustomToolBar::InvalidateButton(int index)
{
    if (const SECStdBtn* button = GetButton(index))
        button->Invalidate();
}

// ---- images and sizes

void SECCustomToolBar::SetBmpMgr(SECBmpMgr* manager)
{
    // The new manager is referenced before the old one is released; null or the current manager
    // changes nothing.
    if (!manager || manager == m_pBmpMgr)
        return;
    manager->AddRef();
    m_pBmpMgr->Release();
    m_pBmpMgr = manager;
}

// index is zeroed first so it reads 0 when the id has no image; the bitmap handle is discarded.
BOOL SECCustomToolBar::GetImageIndex(UINT id, int& index) const
{
    HBITMAP bitmap = nullptr;
    index = 0;
    return m_pBmpMgr->GetImage(id, bitmap, index);
}

int SECCustomToolBar::GetImageWidth() const
{
    return m_pBmpMgr->GetImageSize().cx;
}

int SECCustomToolBar::GetImageHeight() const
{
    return m_pBmpMgr->GetImageSize().cy;
}

// Records the standard button size, which DoPaint uses as the least drawing area, lets each button
// resize itself, then marks every layout stale.
void SECCustomToolBar::RecalcButtonSizes()
{
    m_cxLargestBtn = GetButtonWidth();
    m_cyLargestBtn = GetButtonHeight();
    for (const auto& button : m_btns)
        button->AdjustSize();
    MarkLayoutDirty();
}

// Only stored here; DoPaint passes the colour to the draw data when use is set.
void SECCustomToolBar::SetTransparentColor(COLORREF color, BOOL use)
{
    m_clrTransparent = color;
    m_bUseTransparent = use;
}

// ---- layout

void SECCustomToolBar::MarkLayoutDirty()
{
    // One flag per shape; only LayOutButtons clears a flag, for the shape it lays out.
    std::fill(std::begin(m_bDirty), std::end(m_bDirty), TRUE);
}

// Horizontal docking wins when both dock bits are set; neither means floating.
SECCustomToolBar::Shape SECCustomToolBar::ShapeOf(DWORD mode)
{
    return (mode & LM_HORZDOCK) ? Horizontal : (mode & LM_VERTDOCK) ? Vertical : Floating;
}

// Only a floating bar with CBRS_SIZE_DYNAMIC counts as Floating; a fixed floating bar keeps the
// shape of its orientation.
SECCustomToolBar::Shape SECCustomToolBar::CurrentShape() const
{
    if (IsFloating() && (m_dwStyle & CBRS_SIZE_DYNAMIC))
        return Floating;
    return (m_dwStyle & CBRS_ORIENT_VERT) ? Vertical : Horizontal;
}

// Shrinking an empty rectangle gives the border insets: left and top are the offsets of the first
// button, and minus the width and height are the total border size.
CRect SECCustomToolBar::BordersFor(DWORD mode) const
{
    CRect borders;
    CalcInsideRect(borders, (mode & LM_HORZ) != 0);
    return borders;
}

// Bars with their own borders or without a gripper take only the base insets. A left-hand gripper
// is always allowed for; another gripper only when withGripper is set.
void SECCustomToolBar::CalcInsideRect(CRect& rect, BOOL horz, BOOL withGripper) const
{
    SECControlBar::CalcInsideRect(rect, horz, withGripper);
    if ((m_dwExStyle & CBRS_EX_OWNBORDERS) || !ShowsGripper())
        return;
    if (GripperOnLeft())
        AdjustForGripper(rect, TRUE);
    else if (withGripper)
        AdjustForGripper(rect, FALSE);
}

// SEC_TBS_GRIPPERSPACE leaves 2 more pixels after the gripper, on the left when horizontal, at the
// top otherwise.
void SECCustomToolBar::AdjustForGripper(CRect& rect, BOOL horz) const
{
    SECControlBar::AdjustForGripper(rect, horz);
    if (m_dwExStyle & SEC_TBS_GRIPPERSPACE)
        (horz ? rect.left : rect.top) += 2;
}

// Length -1 makes a docked bar take a single row or column in LayOutButtons.
CSize SECCustomToolBar::CalcFixedLayout(BOOL, BOOL horz)
{
    // A stale cache is laid out first, so a bar that is not dynamic never shows an empty size.
    return CalcDynamicLayout(-1, horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
}

// Without LM_COMMIT this is a query, yet it still lays out when the shape's cache is stale or the
// bar's shape or borders changed since the last placement; otherwise the cached size comes back. A
// commit sends a horizontal bar's thickness or a vertical bar's width to the base class and lays
// out here in other cases.
CSize SECCustomToolBar::CalcDynamicLayout(int length, DWORD mode)
{
    if (!(mode & LM_COMMIT)) {
        const Shape shape = ShapeOf(mode);
        const int unwrapped = (mode & LM_VERTDOCK) ? 0 : 32767; // one column, or one row
        // A stale cache is filled unwrapped and committed, so the first query already returns real
        // sizes.
        if (m_bDirty[shape])
            return CalcLayout(unwrapped, mode | LM_COMMIT);
        // Docked or floated since its buttons were placed, the bar places them for its new shape:
        // docked in one row or column, floating at its remembered width. A floating bar that is
        // not dynamic keeps its docked shape but gives its gripper's room back.
        const bool bordersChanged = shape != Floating && BordersFor(mode) != m_placedBorders;
        if (shape == CurrentShape() && (shape != m_placedShape || bordersChanged))
            return CalcLayout(shape == Floating ? length : unwrapped, mode | LM_COMMIT);
        // Usually just returns the cache, unless a stretched horizontal bar's length has changed.
        return CalcLayout(length, mode);
    }
    const bool horizontalThickness = (mode & LM_HORZDOCK) && (mode & LM_LENGTHY);
    const bool verticalWidth = (mode & LM_VERTDOCK) && !(mode & LM_LENGTHY);
    if (!horizontalThickness && !verticalWidth)
        return CalcLayout(length, mode);
    return SECControlBar::CalcDynamicLayout(length, mode);
}

// Works out the length of a stretched bar, handles an empty bar, lays out only on a commit or when
// a stretched horizontal bar's length differs from its cached width, and returns the cached size
// for the mode's shape.
CSize SECCustomToolBar::CalcLayout(int length, DWORD mode)
{
    const CRect borders = BordersFor(mode);
    const CSize borderSize(-borders.Width(), -borders.Height());

    if (m_dwExStyle & SEC_TBS_STRETCH) {
        if ((mode & LM_HORZDOCK) && GetParent()) {
            CRect owner;
            GetParent()->GetClientRect(&owner);
            length = owner.Width();
            // Docked along the top or the bottom, the dock bar spans the frame's client area; the
            // frame asks during its layout, before the dock bar has followed a new frame width.
            if (m_pDockSite && !IsFloating()) {
                CRect site, dockBar;
                m_pDockSite->GetClientRect(&site);
                GetParent()->GetWindowRect(&dockBar);
                // The dock bar's window width less its client width is its frame; subtracting that
                // from the frame's client width gives the dock bar's coming client width: 800 -
                // (804 - 800) = 796.
                length = site.Width() - (dockBar.Width() - owner.Width());
            }
        } else if ((mode & LM_VERTDOCK) && length == 0 && m_pDockSite) {
            for (UINT id : { AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT }) {
                CRect side;
                if (CDockBar* dockBar = AfxFindDockBar(m_pDockSite, id)) {
                    dockBar->GetClientRect(&side);
                    if (side.Height() != 0) {
                        length = side.Height();
                        break;
                    }
                }
            }
        }
    }

    // An empty bar measures one standard button plus borders, stretched along its dock side under
    // SEC_TBS_STRETCH; no cache is written.
    if (m_btns.empty()) {
        CSize size = CSize(GetButtonWidth(), GetButtonHeight()) + borderSize;
        if ((m_dwExStyle & SEC_TBS_STRETCH) && (mode & LM_HORZDOCK))
            size.cx = length;
        else if ((m_dwExStyle & SEC_TBS_STRETCH) && (mode & LM_VERTDOCK))
            size.cy = length;
        return size;
    }
    // LM_STRETCH scales the length by m_fPctWidth, so 0.5 of 800 gives 400.
    if (mode & LM_STRETCH)
        length = static_cast<int>(m_fPctWidth * static_cast<float>(length));
    // A bar that spans its dock bar is laid out again when the frame's width has changed.
    const bool stretchedAnew = (m_dwExStyle & SEC_TBS_STRETCH) && (mode & LM_HORZDOCK) && !(mode & LM_LENGTHY)
        && m_szCached[ShapeOf(mode)].cx != length;
    if ((mode & LM_COMMIT) || stretchedAnew)
        LayOutButtons(length, mode, borders);
    return m_szCached[ShapeOf(mode)];
}

// requested keeps the caller's length, which a stretched docked bar takes as its size along the
// dock instead of the buttons' size.
void SECCustomToolBar::LayOutButtons(int length, DWORD mode, const CRect& borders)
{
    const CSize borderSize(-borders.Width(), -borders.Height());
    const int requested = length;
    if (m_dwStyle & CBRS_SIZE_FIXED)
        length = 32767;
    const BOOL vertical = (m_dwStyle & CBRS_ORIENT_VERT) != 0;
    // Orientation follows the bar's style; buttons are told only when it flips.
    if (vertical != m_bVertical) {
        m_bVertical = vertical;
        for (const auto& button : m_btns)
            button->SetVertical(vertical);
    }

    const bool dynamic = m_dwStyle & CBRS_SIZE_DYNAMIC;
    bool wrapVertically = !(mode & LM_HORZ);
    // Non-dynamic bars and docked bars asked with -1 get a single row or column; LM_MRUWIDTH and
    // floating -1 requests use the remembered width; other lengths lose the borders first, and
    // LM_LENGTHY marks the length as a height.
    if (!dynamic || (!IsFloating() && length == -1 && !(mode & LM_MRUWIDTH))) {
        length = wrapVertically ? 0 : 32767;
    } else if ((mode & LM_MRUWIDTH) || (IsFloating() && length == -1)) {
        length = m_nMRUWidth;
    } else if (mode & LM_LENGTHY) {
        length -= borderSize.cy;
        wrapVertically = true;
    } else {
        length -= borderSize.cx;
    }

    // Hidden buttons are left out of the arrangement and keep their old wrap flags and positions.
    std::vector<SECStdBtn*> shown;
    std::vector<ToolBarItem> items;
    for (const auto& button : m_btns) {
        if (button->m_nStyle & TBBS_HIDDEN)
            continue;
        shown.push_back(button.get());
        items.push_back({ button->m_cx, button->m_cy, button->IsSeparator() != FALSE });
    }
    const ToolBarMetrics metrics { GetButtonWidth(), GetButtonHeight(), m_nSepWidth };
    const auto rows = fln::commandbars::ArrangeRows(items, length, wrapVertically, metrics);
    // Wrap flags are rebuilt: each row but the last marks its last shown button, which RowAround,
    // PlaceButtons and MatchSeparatorsOfRow read as a row end.
    for (SECStdBtn* button : shown)
        button->m_nStyle &= ~TBBS_WRAPPED;
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        shown[rows[r].last]->m_nStyle |= TBBS_WRAPPED;
    PlaceButtons(shown, mode, CPoint(borders.left, borders.top));

    // The rows' size plus borders; stretched bars then take the requested length along their dock
    // side, and a stretched vertical bar asked for its width gets twice its laid-out height.
    CSize size = fln::commandbars::RowsSize(rows, metrics) + borderSize;
    const bool stretch = m_dwExStyle & SEC_TBS_STRETCH;
    switch (ShapeOf(mode)) {
    case Horizontal:
        if (stretch)
            size.cx = requested;
        m_szHorzDocked = size;
        break;
    case Vertical:
        if (stretch) {
            if (!(mode & LM_LENGTHY))
                size.cx = 2 * size.cy;
            size.cy = requested;
        }
        m_szVertDocked = size;
        break;
    case Floating:
        m_szFloat = size;
        // A floating width layout is remembered without borders for later LM_MRUWIDTH and floating
        // -1 requests.
        if (!(mode & LM_LENGTHY))
            m_nMRUWidth = size.cx - borderSize.cx;
        break;
    default:
        break;
    }
    // The cache, clean flag, placed shape and borders are what CalcDynamicLayout compares on the
    // next query.
    m_szCached[ShapeOf(mode)] = size;
    m_bDirty[ShapeOf(mode)] = FALSE;
    m_placedShape = ShapeOf(mode);
    m_placedBorders = borders;
}

// Places rows downward from origin, each as tall as its tallest button; SEC_TBBS_VCENTER buttons
// are centred in that height, so a 16-high button in a 22-high row sits 3 pixels down. The bar
// repaints only if some button moved.
void SECCustomToolBar::PlaceButtons(std::span<SECStdBtn* const> buttons, DWORD mode, CPoint origin)
{
    bool moved = false;
    auto place = [&](SECStdBtn* button, int x, int y) {
        moved |= button->m_x != x || button->m_y != y;
        button->SetPos(x, y);
    };
    const int count = static_cast<int>(buttons.size());
    int y = origin.y;
    for (int first = 0; first < count;) {
        int last = first;
        while (last + 1 < count && !(buttons[last]->m_nStyle & TBBS_WRAPPED))
            ++last;
        int height = 0;
        for (int i = first; i <= last; ++i)
            height = std::max(height, buttons[i]->m_cy);
        int x = origin.x;
        for (int i = first; i <= last; ++i) {
            SECStdBtn* button = buttons[i];
            const int centring = (button->m_nStyle & SEC_TBBS_VCENTER) ? (height - button->m_cy) / 2 : 0;
            place(button, x, y + centring);
            x += button->m_cx;
        }
        y += height;
        SECStdBtn* end = buttons[last];
        // A separator ending a row: in a vertical dock it moves under the row and the next row
        // starts after its width; otherwise it stays at the row end and the rows get a gap of two
        // thirds of the separator width.
        if ((end->m_nStyle & TBBS_WRAPPED) && end->IsSeparator()) {
            if (mode & LM_VERTDOCK) {
                // Across a vertical bar the separator is a gap of its own width between two rows.
                place(end, origin.x, y);
                y += end->m_cx;
            } else {
                y += m_nSepWidth * 2 / 3;
            }
        }
        first = last + 1;
    }
    if (moved && m_hWnd)
        Invalidate();
}

// Only a bar without a dock context is resized: it fills its parent's client area along its length
// (height when vertical, width otherwise) and keeps its thickness.
void SECCustomToolBar::CheckSize()
{
    if (m_pDockContext || !m_hWnd || !GetParent())
        return;
    CRect parent, window;
    GetParent()->GetClientRect(&parent);
    GetWindowRect(&window);
    const bool vertical = (m_dwStyle & CBRS_ORIENT_VERT) != 0;
    const CSize wanted = vertical ? CSize(window.Width(), parent.Height()) : CSize(parent.Width(), window.Height());
    if (wanted != window.Size())
        SetWindowPos(nullptr, 0, 0, wanted.cx, wanted.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Separators and hidden buttons never hit; the first button whose rectangle holds the point wins,
// or -1 for none.
int SECCustomToolBar::HitTest(CPoint point, CRect* rect) const
{
    for (int i = 0; i < GetButtonCount(); ++i) {
        const SECStdBtn& button = *m_btns[i];
        if (button.IsSeparator() || (button.m_nStyle & TBBS_HIDDEN) || !button.GetRect().PtInRect(point))
            continue;
        if (rect)
            *rect = button.GetRect();
        return i;
    }
    return -1;
}

// Tooltip data comes from the button under the point.
INT_PTR SECCustomToolBar::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    const int index = HitTest(point);
    return index < 0 ? -1 : m_btns[index]->OnToolHitTest(point, info);
}

// ---- command UI

void SECCustomToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    // One CCmdUI object is reused for every button, and separators get no update.
    if (!target)
        return;
    SECCustomToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetButtonCount());
    for (int i = 0; i < GetButtonCount(); ++i) {
        const SECStdBtn& button = *m_btns[i];
        if (!button.IsSeparator())
            state.UpdateButton(i, target, (button.m_nStyle & SEC_TBBS_ALWAYSENABLED) ? FALSE : disableIfNoHandler);
    }
    SECControlBar::OnUpdateCmdUI(target, disableIfNoHandler);
}

// Updates one button outside the idle pass, routed to the dock site or else the parent window's
// permanent object; without either nothing happens. A button without a handler is disabled unless
// it has SEC_TBBS_ALWAYSENABLED.
void SECCustomToolBar::UpdateButtonCmdUI(int index)
{
    const SECStdBtn* button = GetButton(index);
    CCmdTarget* target = m_pDockSite;
    if (!target && m_hWnd)
        target = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    if (!button || button->IsSeparator() || !target)
        return;
    SECCustomToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetButtonCount());
    state.UpdateButton(index, target, !(button->m_nStyle & SEC_TBBS_ALWAYSENABLED));
}

// Hidden bars skip idle updates; wParam carries the disable-if-no-handler flag.
LRESULT SECCustomToolBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    CheckSize();
    OnUpdateCmdUI(m_pDockSite, static_cast<BOOL>(wParam));
    return 0;
}

// Commands and status text go to the dock site or, without one, the parent window.
HWND SECCustomToolBar::GetOwnerWindow() const
{
    if (m_pDockSite)
        return m_pDockSite->m_hWnd;
    return m_hWnd ? ::GetParent(m_hWnd) : nullptr;
}

// ---- painting

SECBtnDrawData& SECCustomToolBar::DrawData()
{
    // Made on the first paint and kept for later paints.
    if (!m_pDrawData)
        m_pDrawData = std::make_unique<SECBtnDrawData>();
    return *m_pDrawData;
}

// Non-flat bars draw the base borders within a rectangle one pixel smaller on the right and
// bottom. Flat bars draw one-pixel lines: left and top in highlight under CBRS_BORDER_3D and
// shadow otherwise, right and bottom always shadow, leaving rect unchanged.
void SECCustomToolBar::DrawToolBarBorders(CDC* dc, CRect& rect)
{
    if (!(m_dwStyle & CBRS_BORDER_ANY))
        return;
    if (!IsFlat()) {
        if (!rect.IsRectEmpty()) {
            rect.right -= 1;
            rect.bottom -= 1;
        }
        DrawBorders(dc, rect);
        return;
    }
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF line = (m_dwStyle & CBRS_BORDER_3D) ? highlight : shadow;
    const CRect r = rect;
    if (m_dwStyle & CBRS_BORDER_LEFT)
        dc->FillSolidRect(r.left, r.top, 1, r.Height() - 1, line);
    if (m_dwStyle & CBRS_BORDER_TOP)
        dc->FillSolidRect(r.left, r.top, r.Width() - 1, 1, line);
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        dc->FillSolidRect(r.right - 1, r.top + 1, 1, r.Height() - 1, shadow);
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, shadow);
    if (!m_pDockContext) {
        // A bar that was never made dockable sits under the menu: an etched line above it.
        dc->FillSolidRect(r.left, r.top, r.Width(), 1, shadow);
        dc->FillSolidRect(r.left, r.top + 1, r.Width(), 1, highlight);
    }
}

// Fills the face colour, draws borders and grippers, then draws every shown button through one
// shared draw data sized to the largest button; nothing is drawn if PrepareDraw fails.
void SECCustomToolBar::DoPaint(CDC* dc)
{
    CRect rect;
    GetClientRect(&rect);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    DrawToolBarBorders(dc, rect);
    // The plain bar's gripper (CBRS_GRIPPER) has room only under the plain bar's rule.
    if (!(m_dwExStyle & CBRS_EX_OWNBORDERS))
        CControlBar::DrawGripper(dc, rect);
    SECControlBar::DrawGripper(dc);
    if (m_btns.empty())
        return;
    SECBtnDrawData& data = DrawData();
    if (m_bUseTransparent)
        data.SetTransparentColor(m_clrTransparent, TRUE);
    int width = m_cxLargestBtn, height = m_cyLargestBtn;
    for (const auto& button : m_btns) {
        width = std::max(width, button->m_cx);
        height = std::max(height, button->m_cy);
    }
    if (!data.PrepareDraw(dc->m_hDC, width, height))
        return;
    for (const auto& button : m_btns)
        if (!(button->m_nStyle & TBBS_HIDDEN))
            button->Draw(dc->m_hDC, data);
    data.EndDraw();
}

// The dock site recomputes its layout first so the bar's new size holds before the immediate
// repaint.
void SECCustomToolBar::RelayoutAndRepaint()
{
    if (!m_hWnd)
        return;
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
    Invalidate(TRUE);
    UpdateWindow();
}

// ---- the press cycle

void SECCustomToolBar::PressButton(int index)
{
    // index must be valid. The press holds capture until OnLButtonUp or OnCancelMode, and the
    // owner shows status text keyed by the button's command id.
    SECStdBtn* button = m_btns[index].get();
    if (!button->BtnPressDown(CPoint()))
        return; // refused (disabled), or a drop-down that acted on the press itself
    m_nPressed = index;
    button->Invalidate(FALSE);
    UpdateWindow();
    SetCapture();
    if (HWND owner = GetOwnerWindow())
        ::SendMessageW(owner, WM_SETMESSAGESTRING, button->m_nID, 0);
}

// Refreshes the hit button's enabled state just before a press so a stale disabled flag doesn't
// decide it; skipped while a command runs.
int SECCustomToolBar::ButtonForPress(CPoint point)
{
    const int index = HitTest(point);
    if (index >= 0 && !CommandInProgress::Active())
        UpdateButtonCmdUI(index);
    return index;
}

// With Alt held a disabled button can still be pressed; misses, other disabled buttons and presses
// during a command go to the base class.
void SECCustomToolBar::OnLButtonDown(UINT keys, CPoint point)
{
    const int index = ButtonForPress(point);
    if (index < 0 || CommandInProgress::Active() || ((m_btns[index]->m_nStyle & TBBS_DISABLED) && !AltHeld())) {
        SECControlBar::OnLButtonDown(keys, point);
        return;
    }
    PressButton(index);
}

// A double click presses again like a button-down, but with Alt held or on a disabled button it
// goes to the base class.
void SECCustomToolBar::OnLButtonDblClk(UINT keys, CPoint point)
{
    const int index = ButtonForPress(point);
    if (index < 0 || AltHeld() || (m_btns[index]->m_nStyle & TBBS_DISABLED) || CommandInProgress::Active()) {
        SECControlBar::OnLButtonDblClk(keys, point);
        return;
    }
    PressButton(index);
}

// Without a press only hot tracking runs. During a press the button follows the pointer while
// capture lasts; if capture went elsewhere the press is cancelled and the status text returns to
// idle. Repaints only when the button's style changed.
void SECCustomToolBar::OnMouseMove(UINT keys, CPoint point)
{
    if (CommandInProgress::Active()) {
        Default();
        return;
    }
    SECStdBtn* pressed = GetButton(m_nPressed);
    if (!pressed) {
        UpdateHotItem(TRUE);
        CControlBar::OnMouseMove(keys, point);
        return;
    }
    const DWORD before = pressed->m_nStyle;
    if (::GetCapture() == m_hWnd) {
        pressed->BtnPressMouseMove(point);
    } else {
        pressed->BtnPressCancel();
        m_nPressed = -1;
        if (HWND owner = GetOwnerWindow())
            ::SendMessageW(owner, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    }
    if (pressed->m_nStyle != before) {
        pressed->Invalidate(FALSE);
        UpdateWindow();
    }
}

// With capture still held, the button's state is refreshed before BtnPressUp picks the command;
// capture lost elsewhere only clears the pressed look, and no command is sent.
void SECCustomToolBar::OnLButtonUp(UINT keys, CPoint point)
{
    SECStdBtn* pressed = GetButton(m_nPressed);
    if (!pressed) {
        SECControlBar::OnLButtonUp(keys, point);
        return;
    }
    UINT command = 0;
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
        UpdateButtonCmdUI(m_nPressed);
        command = pressed->BtnPressUp(point);
    } else {
        pressed->m_nStyle &= ~TBBS_PRESSED;
    }
    HWND owner = GetOwnerWindow();
    if (owner)
        ::SendMessageW(owner, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    UpdateButtonCmdUI(m_nPressed);
    pressed->Invalidate(FALSE);
    UpdateWindow();
    // Cleared before WM_COMMAND so nothing the command does sees a press in progress.
    m_nPressed = -1;
    if (command && owner) {
        // The handle is kept because the command may destroy the bar; the check afterwards
        // confirms this object still owns it before members are touched.
        const HWND bar = m_hWnd;
        {
            // Marks the send so mouse handlers and hot tracking stay inactive until the command
            // returns.
            CommandInProgress busy;
            ::SendMessageW(owner, WM_COMMAND, command, 0);
        }
        // A command that ran a modal box may have let the pointer leave meanwhile, unseen.
        if (::IsWindow(bar) && CWnd::FromHandlePermanent(bar) == this)
            RecheckHotItem();
    }
}

// Ends menu tracking and any press without sending a command, releasing the capture.
void SECCustomToolBar::OnCancelMode()
{
    Default();
    if (IsTracking())
        EndTracking();
    SECStdBtn* pressed = GetButton(m_nPressed);
    if (!pressed)
        return;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    pressed->BtnPressCancel();
    UpdateWindow();
    m_nPressed = -1;
}

// ---- hot tracking

void SECCustomToolBar::UpdateHotItem(BOOL updateNow)
{
    // Flat bars only, and nothing changes during a press or command. While a button is tracked, a
    // different hot button is moved back to it; otherwise the hot button is the one under the
    // cursor when this thread has an active window and the cursor is over the bar. Disabled
    // buttons never become hot.
    if (!IsFlat() || !m_hWnd || CommandInProgress::Active() || m_nPressed != -1)
        return;
    int candidate = -1;
    if (m_nTracking != -1) {
        if (m_nHot == -1 || m_nHot == m_nTracking)
            return;
        candidate = m_nTracking;
    } else if (::GetActiveWindow()) {
        POINT cursor;
        if (::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) == m_hWnd) {
            CPoint client(cursor);
            ScreenToClient(&client);
            candidate = HitTest(client);
        }
    }
    if (const SECStdBtn* button = GetButton(candidate); button && (button->m_nStyle & TBBS_DISABLED))
        candidate = -1;
    SetHot(candidate, updateNow);
}

// Moves SEC_TBBS_HOT from the old button to the new one, repainting both; only a new hot button
// calls TrackPointerLeaving.
void SECCustomToolBar::SetHot(int index, BOOL updateNow)
{
    if (index == m_nHot)
        return;
    if (SECStdBtn* old = GetButton(m_nHot)) {
        old->m_nStyle &= ~SEC_TBBS_HOT;
        old->Invalidate();
    }
    if (index != -1)
        TrackPointerLeaving();
    m_nHot = index;
    if (SECStdBtn* hot = GetButton(index)) {
        hot->m_nStyle |= SEC_TBBS_HOT;
        hot->Invalidate();
    }
    if (updateNow)
        UpdateWindow();
}

// Used after a command returns, when the pointer may have moved without mouse messages.
void SECCustomToolBar::RecheckHotItem()
{
    UpdateHotItem(TRUE);
    if (m_nHot != -1)
        TrackPointerLeaving(); // the leave it waited for may have come and gone
}

// The cursor is no longer over the bar, so the re-hit-test clears the hot button.
LRESULT SECCustomToolBar::OnMouseLeave(WPARAM wParam, LPARAM lParam)
{
    UpdateHotItem(TRUE);
    return SECControlBar::OnMouseLeave(wParam, lParam);
}

// ---- menu buttons

void SECCustomToolBar::DropButtonMenu(SECStdBtn* button, UINT menuId, int popupIndex)
{
    // The button is marked tracked, and hot on flat bars, before the notify, so it stays
    // highlighted until EndTracking.
    SetTrackedButton(GetButtonIndex(button));
    button->SendNotify(SEC_TBN_DROPMENU, menuId, static_cast<UINT_PTR>(popupIndex));
}

// An invalid index clears tracking.
void SECCustomToolBar::SetTrackedButton(int index)
{
    m_nTracking = GetButton(index) ? index : -1;
    if (m_nTracking != -1 && IsFlat())
        SetHot(m_nTracking, TRUE);
}

// Clears the tracked button's pressed look and the hot state, then re-hit-tests so the button
// under the pointer becomes hot again.
void SECCustomToolBar::EndTracking()
{
    if (SECStdBtn* tracked = GetButton(m_nTracking)) {
        tracked->m_nStyle &= ~TBBS_PRESSED;
        tracked->Invalidate();
    }
    m_nTracking = -1;
    SetHot(-1, FALSE);
    UpdateHotItem(TRUE);
}

// ---- other messages

void SECCustomToolBar::OnSysColorChange()
{
    // Bitmaps are reloaded so images pick up the new system colours.
    Default();
    m_pBmpMgr->ReloadAll();
    Invalidate();
}

// A dynamic bar whose size changes repaints fully.
void SECCustomToolBar::OnWindowPosChanging(WINDOWPOS* position)
{
    Default();
    if (!(m_dwStyle & CBRS_SIZE_DYNAMIC) || (position->flags & SWP_NOSIZE))
        return;
    CRect window;
    GetWindowRect(&window);
    if (window.Width() != position->cx || window.Height() != position->cy)
        Invalidate(TRUE); // the buttons wrap anew
}

// wParam is the count and lParam the TBBUTTON array, as in the common toolbar message.
LRESULT SECCustomToolBar::OnAddButtons(WPARAM wParam, LPARAM lParam)
{
    return AddButtons(static_cast<int>(wParam), reinterpret_cast<const TBBUTTON*>(lParam));
}

// Always answers TRUE, even for a bad index or a bar the removal destroyed.
LRESULT SECCustomToolBar::OnDeleteButton(WPARAM wParam, LPARAM)
{
    RemoveButton(static_cast<int>(wParam));
    return TRUE;
}
