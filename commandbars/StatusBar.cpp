/*
 * Wraps the common status-bar control as a control bar, keeping one Pane record per indicator (id,
 * text width, style, text, pending flag). SetIndicators builds the records. LayOutPaneEdges turns
 * widths and stretch styles into right edges, which UpdateAllPanes sends with SB_SETPARTS.
 * SetPaneText and SendPaneText push texts to the control only when they changed or are marked
 * pending; OnPaint flushes any that are still pending. On each idle update, OnUpdateCmdUI runs the
 * frame's handlers over every pane through StatusCmdUI, which maps Enable, SetCheck and SetText
 * onto pane styles and texts. The window-text messages read and write the pane whose id is 0.
 */
#include "commandbars/StatusBar.h"

#include "platform/gdi/MemoryDC.h"
#include "platform/mfc/Dc.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(SECStatusBar, SECControlBar)

BEGIN_MESSAGE_MAP(SECStatusBar, SECControlBar)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_NCHITTEST()
    ON_WM_NCCALCSIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
    ON_MESSAGE(SB_SETMINHEIGHT, OnSetMinHeight)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {

// A pane's part is this much wider than its text.
constexpr int kPaneMargin = 6;
// The bar styles a status bar keeps, and the window-style bits it replaces by its own.
constexpr DWORD kBarStyleBits = 0x0040FFFF, kReplacedWindowBits = 0x0040FFB1;
// CCS_NOPARENTALIGN, CCS_NORESIZE and CCS_NOMOVEY stop the control from sizing and placing itself
// against its parent, so only the control-bar layout sets its rectangle; CCS_NODIVIDER drops the
// control's own top line.
constexpr DWORD kControlBits = CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NOMOVEY;

// The update handlers' view of a pane.
class StatusCmdUI : public CCmdUI {
public:
    // One object serves every pane: OnUpdateCmdUI sets m_nID and m_nIndex before each DoUpdate,
    // and the overrides below act on the pane at m_nIndex.
    explicit StatusCmdUI(SECStatusBar& bar) : m_bar(bar) { m_pOther = &bar; }

    void Enable(BOOL on) override
    {
        // After routing, CCmdUI::DoUpdate checks this flag: only when no handler called Enable
        // does it enable or disable by whether a handler exists. This override does not call the
        // base, so it must set the flag itself.
        m_bEnableChanged = TRUE;
        const UINT style = m_bar.GetPaneStyle(static_cast<int>(m_nIndex));
        // A disabled pane keeps its text but SendPaneText sends it none, so it shows blank.
        // SetPaneStyle resends the text so the change shows.
        m_bar.SetPaneStyle(static_cast<int>(m_nIndex), on ? style & ~SBPS_DISABLED : style | SBPS_DISABLED);
    }
    void SetCheck(int check) override
    {
        const UINT style = m_bar.GetPaneStyle(static_cast<int>(m_nIndex));
        // A checked pane is drawn popped out instead of sunken.
        m_bar.SetPaneStyle(static_cast<int>(m_nIndex), check ? style | SBPS_POPOUT : style & ~SBPS_POPOUT);
    }
    void SetText(LPCWSTR text) override { m_bar.SetPaneText(static_cast<int>(m_nIndex), text); }

private:
    SECStatusBar& m_bar;
};

} // namespace

// Example: insideLeft 0, insideWidth 300, gap 2, panes (100, stretch), (50, 0), (40, 0). free =
// 302 − 108 − 58 − 48 = 88, so the first pane takes all 88. The edges are 194, 252 and 300, and
// the last edge lands on the inside's right end.
std::vector<int> LayOutPaneEdges(int insideLeft, int insideWidth, int gap, const std::vector<std::pair<int, UINT>>& panes)
{
    // n panes have only n − 1 gaps between them, but the loop subtracts one gap per pane, so the
    // count starts one gap up.
    int free = insideWidth + gap;
    int stretching = 0;
    for (const auto& [width, style] : panes) {
        free -= width + kPaneMargin + gap;
        stretching += (style & SBPS_STRETCH) != 0;
    }
    std::vector<int> edges;
    // Starting one gap left of insideLeft puts the first pane flush with insideLeft once the loop
    // adds a gap.
    int right = insideLeft - gap;
    for (const auto& [width, style] : panes) {
        right += gap + width + kPaneMargin;
        // When the panes already fill the width (free ≤ 0), stretching panes get nothing and the
        // edges may run past the inside's end; ShownPaneRect clips what is shown.
        if ((style & SBPS_STRETCH) && free > 0) {
            const int share = free / stretching;
            right += share;
            free -= share;
        }
        // Counting down the remaining stretching panes makes each one take free / remaining. With
        // free 5 and two stretching panes, the first takes 2 and the last takes 3.
        stretching -= (style & SBPS_STRETCH) != 0;
        edges.push_back(right);
    }
    return edges;
}

SECStatusBar::SECStatusBar()
{
    // No side borders; the top border is the room the control keeps above its panes.
    m_cxLeftBorder = m_cxRightBorder = 0;
    // Two pixels on top. OnNcCalcSize gives these same two pixels back to the client area, for the
    // control to draw its own room above the panes.
    m_cyTopBorder = 2;
    m_cyBottomBorder = 0;
}

BOOL SECStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, id);
}

BOOL SECStatusBar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, UINT id)
{
    // Fails for a missing parent or a second call on a bar that already has a window.
    if (!parent || m_hWnd)
        return FALSE;
    m_dwStyle = style & kBarStyleBits;
    // The usual bottom bar with a top border: the control's own look already separates it.
    if ((m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) == (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP))
        m_dwStyle &= ~CBRS_BORDER_ANY;
    DWORD windowStyle = (style & ~kReplacedWindowBits) | kControlBits | WS_CLIPSIBLINGS | controlStyle;
    // The size grip is added only when the parent has a sizing frame.
    if (parent->GetStyle() & WS_THICKFRAME)
        windowStyle |= SBARS_SIZEGRIP;
    INITCOMMONCONTROLSEX classes { sizeof classes, ICC_BAR_CLASSES };
    // Registers the status-bar window class before the window is created.
    if (!InitCommonControlsEx(&classes))
        return FALSE;
    if (!CWnd::CreateEx(0, STATUSCLASSNAMEW, nullptr, windowStyle, CRect(), parent, id))
        return FALSE;
    // Only a frame parent becomes the dock site and lays the bar out. Any other parent leaves
    // m_pDockSite null.
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    if (m_pDockSite)
        m_pDockSite->AddControlBar(this);
    // OnToolHitTest shows pane tips only when SBARS_TOOLTIPS is in the window style.
    EnableToolTips(windowStyle & SBARS_TOOLTIPS ? TRUE : FALSE);
    return TRUE;
}

CRect SECStatusBar::ShownPaneRect(int index) const
{
    CRect rect;
    GetItemRect(index, rect);
    // Panes wider in all than the bar run past its end; the size grip covers the end itself.
    CRect inside;
    GetClientRect(inside);
    // CalcInsideRect takes off the size grip's room, so a pane is never shown under the grip.
    CalcInsideRect(inside, TRUE);
    rect.right = std::min(rect.right, inside.right);
    // A pane that starts at or past the shown end gets an empty rectangle. That makes CutsPaneText
    // false for it and OnToolHitTest skips it.
    if (rect.right <= rect.left)
        rect.SetRectEmpty();
    return rect;
}

bool SECStatusBar::CutsPaneText(int index) const
{
    if (!IsValidIndex(index) || !m_hWnd)
        return false;
    const CString& text = m_panes[static_cast<size_t>(index)].text;
    const CRect rect = ShownPaneRect(index);
    if (text.IsEmpty() || rect.IsRectEmpty())
        return false;
    CClientDC dc(const_cast<SECStatusBar*>(this));
    // The text is measured in the font the control draws with, so the width matches what it shows.
    HGDIOBJ oldFont = dc.SelectObject(BarFont());
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(oldFont);
    // The text starts a little inside its part, as each way of drawing a pane puts it.
    return width > rect.Width() - kPaneMargin / 2;
}

INT_PTR SECStatusBar::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    // Tools of child windows found by the base class take precedence over pane tips.
    const INT_PTR hit = SECControlBar::OnToolHitTest(point, info);
    if (hit != -1 || !(GetStyle() & SBARS_TOOLTIPS))
        return hit;
    for (int index = 0; index < GetCount(); ++index) {
        const CRect rect = ShownPaneRect(index);
        if (!rect.PtInRect(point) || !CutsPaneText(index))
            continue;
        // Each pane gets its own tool id, so moving to another cut pane shows a new tip.
        const auto tool = static_cast<INT_PTR>(kPaneTool) + index;
        if (info) {
            // lpszText points into m_strTip, which holds the text after this call returns and is
            // replaced on the next hit.
            m_strTip = m_panes[static_cast<size_t>(index)].text;
            info->hwnd = m_hWnd;
            info->uId = static_cast<UINT_PTR>(tool);
            info->rect = rect;
            info->lpszText = const_cast<LPWSTR>(m_strTip.GetString());
        }
        return tool;
    }
    return -1;
}

HFONT SECStatusBar::BarFont() const
{
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    // Without a font set on the control, the default GUI font is used, both for measuring and for
    // the height in CalcFixedLayout.
    return font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

BOOL SECStatusBar::SetIndicators(const UINT* ids, int count)
{
    // A null ids pointer or a count of zero or less leaves no panes. assign also resets every
    // existing pane to default values.
    m_panes.assign(ids ? static_cast<size_t>(std::max(count, 0)) : 0, Pane {});
    if (!m_panes.empty()) {
        // A screen DC measures the texts, because the widths are needed even before the bar has a
        // window.
        CClientDC screen(nullptr);
        HGDIOBJ oldFont = screen.SelectObject(BarFont());
        for (size_t i = 0; i < m_panes.size(); ++i) {
            Pane& pane = m_panes[i];
            pane.id = ids[i];
            if (pane.id != ID_SEPARATOR) {
                CString text;
                text.LoadString(pane.id);
                pane.width = screen.GetTextExtent(text).cx;
                pane.text = text;
            } else {
                // A separator has no string to measure, so it gets a quarter of the screen width.
                // When it is first, it also stretches over the free room.
                pane.width = ::GetSystemMetrics(SM_CXSCREEN) / 4;
                if (i == 0)
                    pane.style |= SBPS_STRETCH | SBPS_NOBORDERS;
            }
            // Pending makes UpdateAllPanes, or a later paint, send each text even though it equals
            // the stored one.
            pane.pending = true;
        }
        screen.SelectObject(oldFont);
    }
    // Does nothing before the window exists; the pending texts then reach the control when it
    // first paints.
    UpdateAllPanes(TRUE, TRUE);
    return TRUE;
}

int SECStatusBar::CommandToIndex(UINT id) const
{
    // With duplicate ids, the first pane wins.
    auto found = std::find_if(m_panes.begin(), m_panes.end(), [id](const Pane& pane) { return pane.id == id; });
    return found == m_panes.end() ? -1 : static_cast<int>(found - m_panes.begin());
}

UINT SECStatusBar::GetItemID(int index) const
{
    return IsValidIndex(index) ? m_panes[static_cast<size_t>(index)].id : 0;
}

void SECStatusBar::GetItemRect(int index, LPRECT rect) const
{
    // SB_GETRECT returns FALSE for an index the control has no part for; the rectangle is then
    // emptied.
    if (!::SendMessageW(m_hWnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)))
        ::SetRectEmpty(rect);
}

UINT SECStatusBar::GetPaneStyle(int index) const
{
    return IsValidIndex(index) ? m_panes[static_cast<size_t>(index)].style : 0;
}

void SECStatusBar::SetPaneStyle(int index, UINT style)
{
    if (!IsValidIndex(index))
        return;
    Pane& pane = m_panes[static_cast<size_t>(index)];
    // An unchanged style does no work, not even a resend.
    if (pane.style == style)
        return;
    // Only a change to the stretch bit changes the free-room split, so only that lays the parts
    // out again.
    const bool stretchChanged = (pane.style ^ style) & SBPS_STRETCH;
    pane.style = style;
    if (stretchChanged)
        UpdateAllPanes(TRUE, FALSE);
    // Marking the pane pending gets it past SetPaneText's unchanged-text shortcut, so the control
    // gets the new drawing type or the disabled blank.
    pane.pending = true;
    SetPaneText(index, pane.text);
}

void SECStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    if (!IsValidIndex(index))
        return;
    const Pane& pane = m_panes[static_cast<size_t>(index)];
    // On an invalid index the output arguments are left as the caller passed them.
    id = pane.id, style = pane.style, width = pane.width;
}

void SECStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (!IsValidIndex(index))
        return;
    Pane& pane = m_panes[static_cast<size_t>(index)];
    pane.id = id;
    bool relayout = false;
    if (pane.style != style) {
        // A stretch change only lays the parts out again; any other style change resends the text
        // right away.
        if ((pane.style ^ style) & SBPS_STRETCH) {
            relayout = true;
            pane.style = style;
        } else {
            pane.style = style;
            pane.pending = true;
            SetPaneText(index, pane.text);
        }
    }
    if (pane.width != width) {
        pane.width = width;
        relayout = true;
    }
    if (relayout)
        UpdateAllPanes(TRUE, FALSE);
}

void SECStatusBar::GetPaneText(int index, CString& text) const
{
    text = GetPaneText(index);
}

CString SECStatusBar::GetPaneText(int index) const
{
    return IsValidIndex(index) ? m_panes[static_cast<size_t>(index)].text : CString();
}

BOOL SECStatusBar::SetPaneText(int index, LPCWSTR text, BOOL update)
{
    if (!IsValidIndex(index))
        return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(index)];
    const CString newText = text ? text : L"";
    // Equal text with nothing pending sends nothing. This keeps the per-idle SetText calls from
    // repainting the pane.
    if (!pane.pending && pane.text == newText)
        return TRUE;
    pane.text = newText;
    // Deferred text waits, marked pending, for UpdateAllPanes or the next WM_PAINT.
    if (!update) {
        pane.pending = true;
        return TRUE;
    }
    SendPaneText(index);
    return TRUE;
}

void SECStatusBar::SendPaneText(int index)
{
    Pane& pane = m_panes[static_cast<size_t>(index)];
    pane.pending = false;
    if (!m_hWnd)
        return;
    // SB_SETTEXT takes the part index in the low byte of wParam and the SBT_ drawing type in the
    // high byte of its low word. LOWORD(style) carries that type, and the bar's own flags in the
    // high word are dropped. A disabled pane is sent a null text.
    const LPCWSTR shown = (pane.style & SBPS_DISABLED) ? nullptr : static_cast<LPCWSTR>(pane.text);
    ::SendMessageW(m_hWnd, SB_SETTEXTW, LOWORD(pane.style) | static_cast<UINT>(index), reinterpret_cast<LPARAM>(shown));
}

SECStatusBar::Borders SECStatusBar::GetBorders() const
{
    // SB_GETBORDERS fills three ints in this order: horizontal border, vertical border, gap
    // between parts.
    int borders[3] {};
    ::SendMessageW(m_hWnd, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    return { borders[0], borders[1], borders[2] };
}

void SECStatusBar::UpdateAllPanes(BOOL updateRects, BOOL updateTexts)
{
    if (!m_hWnd)
        return;
    if (updateRects && !m_panes.empty()) {
        CRect inside;
        // The window rectangle is moved to the origin because OnNcCalcSize has already shrunk the
        // client area. CalcInsideRect then takes off the borders and the grip's room once.
        GetWindowRect(&inside);
        inside.OffsetRect(-inside.left, -inside.top);
        CalcInsideRect(inside, TRUE);
        std::vector<std::pair<int, UINT>> panes;
        for (const Pane& pane : m_panes)
            panes.emplace_back(pane.width, pane.style);
        const std::vector<int> edges = LayOutPaneEdges(inside.left, inside.Width(), GetBorders().gap, panes);
        ::SendMessageW(m_hWnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    }
    if (updateTexts) {
        for (int i = 0; i < GetCount(); ++i) {
            if (m_panes[static_cast<size_t>(i)].pending)
                SetPaneText(i, m_panes[static_cast<size_t>(i)].text);
        }
    }
}

void SECStatusBar::CalcInsideRect(CRect& rect, BOOL horz) const
{
    SECControlBar::CalcInsideRect(rect, horz);
    CWnd* parent = GetParent();
    // The grip's room is taken off only while the parent is not maximized.
    if ((GetStyle() & SBARS_SIZEGRIP) && parent && !::IsZoomed(parent->m_hWnd))
        rect.right -= GetBorders().horizontal + 2 * ::GetSystemMetrics(SM_CXBORDER) + ::GetSystemMetrics(SM_CXVSCROLL);
}

CSize SECStatusBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    // Only the stretched layout is sized; any other request gets 0 × 0.
    if (!stretch)
        return CSize(0, 0);
    CRect inside;
    // From an empty rectangle, CalcInsideRect gives negative sides, so −inside.Height() adds the
    // bar's total border height.
    CalcInsideRect(inside, horz);
    const TEXTMETRICW metrics = fln::gdi::FontMetrics(BarFont());
    // Height is twice (system border + control vertical border), plus the bar's borders, plus the
    // font height minus its internal leading, minus 1. m_nMinHeight, set by SB_SETMINHEIGHT, is
    // the floor.
    const int height = (::GetSystemMetrics(SM_CYBORDER) + GetBorders().vertical) * 2 - inside.Height()
        - metrics.tmInternalLeading + metrics.tmHeight - 1;
    // The width of 32767 lets the bar span whatever width the frame gives it.
    return CSize(32767, std::max(height, m_nMinHeight));
}

void SECStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    StatusCmdUI state(*this);
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        state.m_nID = m_panes[static_cast<size_t>(i)].id;
        state.m_nIndex = static_cast<UINT>(i);
        // DoUpdate routes to the target's update handlers, which call the StatusCmdUI overrides
        // for this pane.
        state.DoUpdate(target, disableIfNoHandler);
    }
    // The base class updates the bar's own state after the panes.
    SECControlBar::OnUpdateCmdUI(target, disableIfNoHandler);
}

LRESULT SECStatusBar::OnIdleUpdateCmdUI(WPARAM disableIfNoHandler, LPARAM)
{
    // A hidden bar runs no handlers.
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    if (auto* target = dynamic_cast<CFrameWnd*>(GetParent()))
        OnUpdateCmdUI(target, static_cast<BOOL>(disableIfNoHandler));
    return 0;
}

BOOL SECStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return SECControlBar::OnChildNotify(message, wParam, lParam, result);
    // Only WM_DRAWITEM is taken here, for owner-drawn panes, and marked as handled; every other
    // notification goes to the base.
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
        *result = TRUE;
    return TRUE;
}

void SECStatusBar::ResizeParentFrame()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect client;
    parent->GetClientRect(&client);
    // A WM_SIZE with the parent's current client size makes it lay its bars out again without
    // changing its size.
    parent->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
}

void SECStatusBar::OnPaint()
{
    // Pending texts reach the control before it paints, so deferred SetPaneText calls show up in
    // this paint.
    UpdateAllPanes(FALSE, TRUE);
    Default();
}

void SECStatusBar::OnSize(UINT, int, int)
{
    // The control first handles the new size, then the part edges are recomputed for it.
    Default();
    UpdateAllPanes(TRUE, FALSE);
}

LRESULT SECStatusBar::OnNcHitTest(CPoint)
{
    const LRESULT hit = Default();
    // Only the size grip keeps its hit code; every other part of the bar answers as client area.
    return hit == HTBOTTOMRIGHT ? hit : HTCLIENT;
}

void SECStatusBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params)
{
    CRect inside;
    // The base inside rectangle of an empty rectangle has negative right and bottom, so adding its
    // sides shrinks the client area by the bar's borders.
    SECControlBar::CalcInsideRect(inside, TRUE);
    // The control keeps its own room above the panes.
    RECT& client = params->rgrc[0];
    client.left += inside.left;
    // Keeps the two top pixels set in the constructor inside the client area, for the control to
    // draw its own room above the panes.
    client.top += inside.top - 2;
    client.right += inside.right;
    client.bottom += inside.bottom;
}

LRESULT SECStatusBar::OnSetText(WPARAM, LPARAM text)
{
    // With no pane of id 0, setting the window text fails with −1.
    const int index = TextPane();
    if (index < 0)
        return -1;
    return SetPaneText(index, reinterpret_cast<LPCWSTR>(text)) ? 0 : -1;
}

LRESULT SECStatusBar::OnGetText(WPARAM size, LPARAM buffer)
{
    auto* out = reinterpret_cast<LPWSTR>(buffer);
    const int index = TextPane();
    // A null buffer or zero size writes nothing and returns 0.
    if (!out || size == 0)
        return 0;
    const CString text = index < 0 ? CString() : GetPaneText(index);
    // Leaves room for the terminator. For example, size 5 with a 9-character text copies 4
    // characters, adds the terminator and returns 4.
    const size_t count = std::min<size_t>(static_cast<size_t>(text.GetLength()), size - 1);
    std::copy_n(static_cast<LPCWSTR>(text), count, out);
    out[count] = L'\0';
    return static_cast<LRESULT>(count);
}

LRESULT SECStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    const int index = TextPane();
    return index < 0 ? 0 : GetPaneText(index).GetLength();
}

LRESULT SECStatusBar::OnSetMinHeight(WPARAM height, LPARAM)
{
    // The control records the minimum first; the copy kept here is the floor CalcFixedLayout uses.
    const LRESULT result = Default();
    m_nMinHeight = static_cast<int>(height);
    return result;
}
