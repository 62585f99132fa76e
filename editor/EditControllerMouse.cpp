// The mouse handling of the editor's controller: clicks, drags with auto-scroll, double and
// triple clicks, the wheel, the cursor and the context menu.

#include "editor/EditController.h"

#include "platform/mfc/WinApp.h"
#include "platform/user/WinUser.h"
#include "editor/EditResource.h"

#include <algorithm>

// Copies the selected text to the primary selection. When nothing is selected, or the selection is
// empty, nothing is published and the previous primary selection stays.
void SECEditController::PublishSelection()
{
    CString text;
    if (m_sel.HasSelection())
        GetSelectionText(text);
    if (!text.IsEmpty())
        ::SetPrimarySelectionText(text.GetString());
}

void SECEditController::StartAutoScroll()
{
    // Fires every 100 ms while a drag selection is under way. Each tick makes OnTimer post a mouse
    // move at the pointer's current place, so the selection keeps growing and scrolling while the
    // pointer rests outside the window. The mouse capture keeps move and release messages coming
    // to this window when the pointer is outside it.
    m_nAutoScrollTimer = ::SetTimer(m_hWnd, AutoScrollTimer, 100, nullptr);
    ::SetCapture(m_hWnd);
}

void SECEditController::StopAutoScroll()
{
    // Only stops the timer. OnLButtonUp releases the capture itself, before calling this.
    if (m_nAutoScrollTimer && m_hWnd)
        ::KillTimer(m_hWnd, m_nAutoScrollTimer);
    m_nAutoScrollTimer = 0;
}

// Both bounds are strict, so a position exactly at the selection's start or end counts as outside
// it. A click there starts a new selection rather than a drag. In a column selection, the line
// range is inclusive but the column must lie strictly inside that line's range.
BOOL SECEditController::SelectionHolds(const SECEditLineCol& position)
{
    int sl = 0, sc = 0, el = 0, ec = 0;
    GetSelection(sl, sc, el, ec);
    if (IsColumnSelection()) {
        if (position.m_nLine < sl || position.m_nLine > el)
            return FALSE;
        int from = 0, to = 0;
        GetColumnRange(position.m_nLine, from, to);
        return position.m_nCol > from && position.m_nCol < to;
    }
    const SECEditLineCol start(sl, sc), end(el, ec);
    return start < position && position < end;
}

BOOL SECEditController::PointInSelection(CPoint client)
{
    // Client coordinates plus the viewport's logical origin give the position in the text.
    return SelectionExists() && SelectionHolds(PointToLineCol(client + m_pViewport->GetLogOrigin(), TRUE));
}

void SECEditController::OnLButtonDown(UINT flags, CPoint point)
{
    // A third click soon after a double click, where it was in the text, selects the line. The
    // clicks are timed by when they were made, as the double click was judged: a program that
    // fell behind handles them together. The press's time is read before anything here can
    // fetch another message.
    const DWORD pressedAt = static_cast<DWORD>(::GetMessageTime());
    ::SetFocus(m_hWnd);
    const BOOL shift = (flags & MK_SHIFT) != 0, control = (flags & MK_CONTROL) != 0;
    const CPoint inText = point + m_pViewport->GetLogOrigin();
    // The times are unsigned, so the subtraction stays right when the tick count wraps. The third
    // click must land within half the system double-click rectangle on each side of the double
    // click, measured in text coordinates, and outside the gutter.
    if (m_tripleClickArmed && pressedAt - m_dwDoubleClickTime <= ::GetDoubleClickTime()
        && std::abs(inText.x - m_ptDoubleClick.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) / 2
        && std::abs(inText.y - m_ptDoubleClick.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK) / 2 && point.x >= GetGutterWidth()) {
        m_tripleClickArmed = FALSE;
        SelectLinesRange(m_caret.m_nLine, m_caret.m_nLine);
        m_sel.m_nMode = SelectStream;
        const int next = m_caret.m_nLine < LastLine() ? m_caret.m_nLine + 1 : m_caret.m_nLine;
        const SECEditLineCol end = next > m_caret.m_nLine ? SECEditLineCol(next, 0) : SECEditLineCol(next, LineLength(next));
        m_sel.Set({ m_caret.m_nLine, 0 }, end, SelectStream);
        SetCaretPosition(end.m_nLine, end.m_nCol, FALSE);
        PublishSelection();
        return;
    }
    m_tripleClickArmed = FALSE;
    // A press in the gutter starts a whole-line selection anchored at the line's start, which
    // OnLButtonUp turns into a stream selection. With Ctrl held, it selects everything instead.
    if (point.x < GetGutterWidth()) {
        ClearSelection(TRUE);
        if (control) {
            SelectAll();
            return;
        }
        SetCaretFromPoint(point.x, point.y, FALSE);
        SetCaretPosition(m_caret.m_nLine, 0, FALSE);
        m_sel.SetCaret(m_caret, SelectLines);
        RepaintLines(m_caret.m_nLine, m_caret.m_nLine);
        m_bSelecting = TRUE;
        StartAutoScroll();
        return;
    }
    // A press inside the selection starts drag and drop instead of a new selection.
    if (PointInSelection(point)) {
        SetCaretFromPoint(point.x, point.y, FALSE);
        DoDragDrop();
        return;
    }
    if (!shift)
        ClearSelection(TRUE);
    // Kept so that a Shift-click with no selection extends from where the caret was before the
    // click.
    const SECEditLineCol old = m_caret;
    SetCaretFromPoint(point.x, point.y, FALSE);
    EnsureCaretVisible();
    m_nDesiredX = m_ptCaret.x;
    if (!shift && !control) {
        // Alt held, which makes GetKeyState negative, starts a column selection.
        const bool column = ::GetKeyState(VK_MENU) < 0;
        if (column)
            m_bAltUsed = TRUE;
        m_sel.SetCaret(m_caret, column ? SelectColumnDrag : SelectStream);
        if (column)
            SetCaretFromPoint(point.x, point.y, TRUE);
        m_ptAnchor = m_ptAnchorPrev = m_ptCaret;
        m_bSelecting = TRUE;
        // Makes OnMouseMove ignore the first move after this press.
        m_bMouseDownNoMove = TRUE;
        StartAutoScroll();
    } else if (control && !shift) {
        SelectWordAtCaret();
    } else {
        // A Shift-click with no selection anchors at the old caret. With a selection, it moves the
        // selection's end to the click.
        if (!m_sel.HasSelection())
            m_sel.SetCaret(old, SelectStream);
        int first = 0, last = 0;
        m_sel.MoveEnd(m_caret.m_nLine, m_caret.m_nCol, first, last);
        RepaintLines(first, last);
        PublishSelection();
    }
}

void SECEditController::OnMouseMove(UINT, CPoint point)
{
    if (!m_bSelecting)
        return;
    // The first move after a press is swallowed, so the selection grows only from the second move
    // on.
    if (m_bMouseDownNoMove) {
        m_bMouseDownNoMove = FALSE;
        return;
    }
    const SECEditLineCol before = m_caret;
    const bool column = m_sel.m_nMode == SelectColumnDrag;
    SetCaretFromPoint(point.x, point.y, column);
    EnsureCaretVisible();
    if (m_caret != before)
        NotifyObservers();
    // A line selection that drags out of the gutter into the text becomes a stream selection.
    if (m_sel.m_nMode == SelectLines && point.x >= GetGutterWidth()) {
        m_sel.m_nMode = SelectStream;
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
    }
    int first = 0, last = 0;
    if (m_sel.m_nMode == SelectLines) {
        // Whole lines: the end stays at a line start, the line under the pointer included.
        m_sel.MoveEnd(m_caret.m_nLine, 0, first, last);
        RepaintLines(first, last);
        return;
    }
    m_sel.MoveEnd(m_caret.m_nLine, m_caret.m_nCol, first, last);
    if (column) {
        CRect old(m_ptAnchor, m_ptAnchorPrev);
        old.NormalizeRect();
        m_ptAnchorPrev = point + m_pViewport->GetLogOrigin();
        CRect now(m_ptAnchor, m_ptAnchorPrev);
        now.NormalizeRect();
        RepaintLines(std::min(old.top, now.top) / std::max(m_pViewport->GetLineHeight(), 1),
            std::max(old.bottom, now.bottom) / std::max(m_pViewport->GetLineHeight(), 1) + 1);
        return;
    }
    RepaintLines(first, last);
}

void SECEditController::OnLButtonUp(UINT, CPoint)
{
    if (!m_bSelecting)
        return;
    m_bSelecting = FALSE;
    ::ReleaseCapture();
    StopAutoScroll();
    if (m_sel.m_nMode == SelectLines) {
        const SECEditLineCol anchor = m_sel.GetAnchor();
        const SECEditLineCol end = m_sel.GetCaretEnd();
        // On release, a gutter selection becomes a stream selection.
        if (anchor.m_nLine == end.m_nLine) {
            // A click in the gutter selects the line with its break.
            if (end.m_nLine < LastLine()) {
                m_sel.Set(anchor, { end.m_nLine + 1, 0 }, SelectStream);
                SetCaretPosition(end.m_nLine + 1, 0, FALSE);
            } else {
                m_sel.Set(anchor, { end.m_nLine, LineLength(end.m_nLine) }, SelectStream);
                SetCaretPosition(end.m_nLine, LineLength(end.m_nLine), FALSE);
            }
        } else {
            // Lines dragged over in the gutter: from the first line's start to past the last.
            const int first = std::min(anchor.m_nLine, end.m_nLine), last = std::max(anchor.m_nLine, end.m_nLine);
            const SECEditLineCol after = last < LastLine() ? SECEditLineCol(last + 1, 0) : SECEditLineCol(last, LineLength(last));
            // A downward drag leaves the caret after the last line. An upward drag anchors after
            // the last line and puts the caret at the first line's start. For example, anchor 7
            // and end 3 give (8,0) to (3,0), with the caret at (3,0).
            if (end.m_nLine >= anchor.m_nLine) {
                m_sel.Set({ first, 0 }, after, SelectStream);
                SetCaretPosition(after.m_nLine, after.m_nCol, FALSE);
            } else {
                m_sel.Set(after, { first, 0 }, SelectStream);
                SetCaretPosition(first, 0, FALSE);
            }
        }
        RepaintSelection();
    } else if (m_sel.m_nMode == SelectColumnDrag) {
        m_sel.m_nMode = SelectColumn;
        // A column drag whose two ends share a display column has no width, so it is cleared.
        if (DisplayColumn(m_sel.m_start) == DisplayColumn(m_sel.m_end))
            ClearSelection(TRUE);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    PublishSelection();
}

void SECEditController::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The time is read first, as in OnLButtonDown, so the triple-click test compares message
    // times.
    const DWORD pressedAt = static_cast<DWORD>(::GetMessageTime());
    if (point.x < GetGutterWidth()) {
        // With Ctrl held, a gutter double click keeps the selection, such as the select-all made
        // by its first Ctrl-click.
        if (!(flags & MK_CONTROL))
            ClearSelection(TRUE);
        return;
    }
    SetCaretFromPoint(point.x, point.y, FALSE);
    SelectWordAtCaret();
    PublishSelection();
    // Arms a triple click with the double click's time and its position in text coordinates.
    m_tripleClickArmed = TRUE;
    m_dwDoubleClickTime = pressedAt;
    m_ptDoubleClick = point + m_pViewport->GetLogOrigin();
}

// The division truncates, so less than a whole notch (120) scrolls nothing. A delta of 240 gives
// -6 lines.
void SECEditController::OnMouseWheel(short delta)
{
    // Three lines a notch; the scroll stops at the end of the document.
    if (const int lines = (delta / 120) * -3)
        ScrollLines(lines, 0);
}

BOOL SECEditController::OnSetCursor()
{
    POINT point;
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hWnd, &point);
    // An arrow is shown over the gutter and over the selection. Returning FALSE leaves the default
    // cursor in place.
    if (point.x < GetGutterWidth()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    if (PointInSelection(point)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    return FALSE;
}

void SECEditController::OnTimer(UINT_PTR)
{
    POINT point;
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hWnd, &point);
    ::PostMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void SECEditController::OnContextMenu(CPoint screen)
{
    // (-1, -1) means the menu came from the keyboard. It is then placed at client point (5, 5).
    if (screen.x == -1 && screen.y == -1) {
        screen = CPoint(5, 5);
        ::ClientToScreen(m_hWnd, &screen);
    }
    CPoint client = screen;
    ::ScreenToClient(m_hWnd, &client);
    // A right click outside the selection moves the caret there. A click inside keeps the
    // selection for the menu's commands.
    if (!PointInSelection(client)) {
        ClearSelection(TRUE);
        SetCaretFromPoint(client.x, client.y, FALSE);
    }
    HMENU menu = ::LoadMenuW(AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr, MAKEINTRESOURCEW(IDR_EDIT_CONTEXT_MENU));
    if (!menu)
        return;
    HMENU popup = ::GetSubMenu(menu, 0);
    for (int i = 0, count = ::GetMenuItemCount(popup); i < count; ++i) {
        CCmdUI ui;
        ui.m_nID = ::GetMenuItemID(popup, i);
        // Separators, whose ID is 0, and submenus, which report -1, have no command to update.
        if (ui.m_nID == 0 || ui.m_nID == static_cast<UINT>(-1))
            continue;
        ui.m_hMenu = popup;
        ui.m_nIndex = i;
        ui.m_nIndexMax = count;
        UpdateCommandUI(&ui);
    }
    // The caret is hidden while the menu is tracked and shown again afterwards.
    if (m_bCaretCreated && !m_bCaretHidden)
        ::HideCaret(m_hWnd);
    // TPM_RETURNCMD returns the chosen command instead of posting it, or 0 when the menu is
    // cancelled. The command runs after the menu is destroyed.
    const UINT command = ::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr);
    if (m_bCaretCreated && !m_bCaretHidden)
        ::ShowCaret(m_hWnd);
    ::DestroyMenu(menu);
    if (command)
        RunEditCommand(command);
}
