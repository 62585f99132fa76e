// The caret moves and the selection of the editor's controller.

#include "editor/EditController.h"

#include "platform/base/LineBreaks.h"

#include <algorithm>
#include <cstdlib>

void SECEditController::AfterMove(BOOL horizontal)
{
    OnCaretMoved();
    EnsureCaretVisible();
    // Only a horizontal move resets the remembered x. Vertical moves leave m_nDesiredX alone, so
    // MoveLineUp, MoveLineDown and the page moves can go back to the column they started from
    // after passing through shorter lines.
    if (horizontal)
        m_nDesiredX = m_ptCaret.x;
    NotifyObservers();
}

void SECEditController::Extend(void (SECEditController::*move)(), BOOL shiftUp)
{
    // With no selection yet, the anchor is dropped at the caret before it moves, so the selection
    // runs from where the caret was to where it lands.
    if (!m_sel.HasSelection())
        m_sel.SetCaret(m_caret, SelectStream);
    // Column modes cannot be extended by keys; such a selection carries on as a stream selection.
    if (m_sel.m_nMode != SelectStream && m_sel.m_nMode != SelectLines)
        m_sel.m_nMode = SelectStream;
    (this->*move)();
    // With shiftUp, a move that leaves the caret in virtual space past the line's end sends the
    // caret on to the line's home position.
    if (shiftUp && m_caret.m_nCol > LineLength(m_caret.m_nLine)) {
        const SECEditLineCol keep = m_caret;
        MoveHome();
        (void)keep;
    }
    int first = 0, last = 0;
    // MoveEnd reports the range of lines whose selected state changed, and only those lines are
    // repainted.
    m_sel.MoveEnd(m_caret.m_nLine, m_caret.m_nCol, first, last);
    RepaintLines(first, last);
    // A selection made with the keys is the X PRIMARY selection too, as one made with the mouse.
    PublishSelection();
}

BOOL SECEditController::ClearSelection(BOOL repaint)
{
    if (!m_sel.HasSelection())
        return FALSE;
    // The line range is read before Clear, because after it the selection no longer tells which
    // lines to repaint.
    const int first = m_sel.GetFirst().m_nLine, last = m_sel.GetLast().m_nLine;
    m_sel.Clear();
    if (repaint)
        RepaintLines(first, last);
    return TRUE;
}

void SECEditController::MoveCharLeft()
{
    // At column 0 the caret wraps to the end of the line before. On the first line it stays put.
    if (m_caret.m_nCol == 0) {
        if (m_caret.m_nLine > 0)
            SetCaretPosition(m_caret.m_nLine - 1, LineLength(m_caret.m_nLine - 1), FALSE);
        return;
    }
    const int length = LineLength(m_caret.m_nLine);
    // Example with a line of length 5: from column 8 without virtual space the caret snaps to 5.
    // With virtual space it goes to 7, still past the end (7 > 5), or from 6 to 5, which is inside
    // the line.
    if (m_caret.m_nCol > length && !CanVirtualSpace())
        SetCaretPosition(m_caret.m_nLine, length, FALSE);
    else
        SetCaretPosition(m_caret.m_nLine, m_caret.m_nCol - 1, m_caret.m_nCol - 1 > length);
}

void SECEditController::MoveCharRight()
{
    const int length = LineLength(m_caret.m_nLine);
    // Inside the line the caret steps one character. At the end it goes into virtual space where
    // that is allowed, else to the start of the next line. At the end of the last line it does not
    // move.
    if (m_caret.m_nCol < length)
        SetCaretPosition(m_caret.m_nLine, m_caret.m_nCol + 1, FALSE);
    else if (CanVirtualSpace())
        SetCaretPosition(m_caret.m_nLine, m_caret.m_nCol + 1, TRUE);
    else if (m_caret.m_nLine < LastLine())
        SetCaretPosition(m_caret.m_nLine + 1, 0, FALSE);
}

void SECEditController::MoveLineUp()
{
    // The target is found by pixel position, one line height up at the remembered x, so
    // proportional fonts and tabs land the caret on the character nearest that x.
    if (m_caret.m_nLine <= 0)
        return;
    CPoint point = m_ptCaret;
    point.y -= m_pViewport->GetLineHeight();
    if (m_bTrackDesiredX)
        point.x = m_nDesiredX;
    const SECEditLineCol position = PointToLineCol(point, FALSE, &GetViewFontInfo()->GetInfoDC());
    SetCaretPosition(position.m_nLine, position.m_nCol, FALSE);
}

void SECEditController::MoveLineDown()
{
    if (m_caret.m_nLine >= LastLine())
        return;
    CPoint point = m_ptCaret;
    point.y += m_pViewport->GetLineHeight();
    if (m_bTrackDesiredX)
        point.x = m_nDesiredX;
    const SECEditLineCol position = PointToLineCol(point, FALSE, &GetViewFontInfo()->GetInfoDC());
    SetCaretPosition(position.m_nLine, position.m_nCol, FALSE);
}

void SECEditController::MovePageDown()
{
    const int page = m_pViewport->GetVisibleLineCount();
    if (page <= 0 || m_caret.m_nLine >= LastLine())
        return;
    const int target = std::min(m_caret.m_nLine + page - 1, LastLine());
    const int lines = target - m_caret.m_nLine;
    ScrollLines(lines, 0);
    CPoint point(m_bTrackDesiredX ? m_nDesiredX : m_ptCaret.x, target * m_pViewport->GetLineHeight());
    const SECEditLineCol position = PointToLineCol(point, FALSE, &GetViewFontInfo()->GetInfoDC());
    SetCaretPosition(position.m_nLine, position.m_nCol, FALSE);
}

void SECEditController::MovePageUp()
{
    const int page = m_pViewport->GetVisibleLineCount();
    if (page <= 0 || m_caret.m_nLine <= 0)
        return;
    const int target = std::max(m_caret.m_nLine - page + 1, 0);
    ScrollLines(target - m_caret.m_nLine, 0);
    CPoint point(m_bTrackDesiredX ? m_nDesiredX : m_ptCaret.x, target * m_pViewport->GetLineHeight());
    const SECEditLineCol position = PointToLineCol(point, FALSE, &GetViewFontInfo()->GetInfoDC());
    SetCaretPosition(position.m_nLine, position.m_nCol, FALSE);
}

void SECEditController::MoveHome()
{
    const int first = m_pEdit->GetIndentLength(m_caret.m_nLine);
    const int length = LineLength(m_caret.m_nLine);
    // Home toggles between the indent and column 0. For "    foo" (indent 4, length 7): from
    // column 6 it goes to 4, from 4 to 0, and from 0 back to 4. A line of only blanks (indent
    // equal to length) always goes to 0.
    SetCaretPosition(m_caret.m_nLine, m_caret.m_nCol != first && first != length ? first : 0, FALSE);
}

void SECEditController::MoveEnd()
{
    SetCaretPosition(m_caret.m_nLine, LineLength(m_caret.m_nLine), FALSE);
}

void SECEditController::MoveDocStart()
{
    SetCaretPosition(0, 0, FALSE);
}

void SECEditController::MoveDocEnd()
{
    SetCaretPosition(LastLine(), LineLength(LastLine()), FALSE);
}

int SECEditController::CharClass(wchar_t ch) const
{
    return CharClass(ch, GetLanguageConfig());
}

int SECEditController::CharClass(wchar_t ch, const ISECEditLangConfig* config)
{
    // Three classes: 0 for blanks, 1 for word characters (letters, digits, underscore, and the
    // language's keyword-middle characters where a config exists), 2 for everything else.
    if (ch == L' ' || ch == L'\t')
        return 0;
    if (iswalnum(ch) || ch == L'_' || (config && config->IsCharOfClass(ch, CharClassKeywordMiddle)))
        return 1;
    return 2;
}

int SECEditController::CharClassAt(int line, int column)
{
    int charClass = 0;
    // One character is read through the piece walk. If the callback is not called, the class stays
    // 0, the blank class.
    m_pEdit->ForEachLinePiece(line, column, column + 1, [&](const wchar_t* chars, int, int) {
        charClass = CharClass(*chars);
        return true;
    });
    return charClass;
}

int SECEditController::RunEdge(int line, int column, bool forward, int limit)
{
    const ISECEditLangConfig* config = GetLanguageConfig();
    int edge = column;
    int runClass = LineBreakRun;
    // The first character fixes the run's class, and the scan stops at the first character of
    // another class or once limit characters have been passed. Backward, each piece is read from
    // its end.
    const auto scan = [&](const wchar_t* chars, int count, int) {
        for (int i = 0; i < count; ++i) {
            if (std::abs(edge - column) >= limit)
                return false;
            const int charClass = CharClass(forward ? chars[i] : chars[count - 1 - i], config);
            if (runClass != LineBreakRun && charClass != runClass)
                return false;
            runClass = charClass;
            edge += forward ? 1 : -1;
        }
        return true;
    };
    if (forward)
        m_pEdit->ForEachLinePiece(line, column, LineLength(line), scan);
    else
        m_pEdit->ForEachLinePieceBackward(line, 0, column, scan);
    // Example for "ab  cd": forward from 0, 'a' and 'b' are class 1 and the space stops the scan,
    // giving 2. Backward from 4 the two spaces are read and 'b' stops it, also giving 2.
    return edge;
}

std::optional<SECEditController::CharRunEnd> SECEditController::CharRunBeside(int line, int column, bool forward)
{
    const int length = LineLength(line);
    // A caret in virtual space is treated as being at the line's end.
    column = std::min(column, length);
    if (forward) {
        if (column < length)
            return CharRunEnd { { line, RunEdge(line, column, true) }, CharClassAt(line, column) };
        if (line >= LastLine())
            return std::nullopt;
        // At a line's end the run beside the caret is the line break itself, ending at the next
        // line's start. At the end of the text there is none.
        return CharRunEnd { { line + 1, 0 }, LineBreakRun };
    }
    if (column > 0)
        return CharRunEnd { { line, RunEdge(line, column, false) }, CharClassAt(line, column - 1) };
    if (line == 0)
        return std::nullopt;
    return CharRunEnd { { line - 1, LineLength(line - 1) }, LineBreakRun };
}

BOOL SECEditController::GetCharRun(CString& run, int line, int column, BOOL forward, int& endLine, int& endCol)
{
    run.Empty();
    endLine = line;
    // The end starts out equal to the position, so a FALSE result leaves the caller's end where it
    // began.
    endCol = column;
    const std::optional<CharRunEnd> beside = CharRunBeside(line, column, forward);
    if (!beside)
        return FALSE;
    endLine = beside->end.m_nLine;
    endCol = beside->end.m_nCol;
    if (beside->charClass == LineBreakRun) {
        run = L"\n";
    } else {
        column = std::min(column, LineLength(line));
        // A backward run ends left of the column, so the two are ordered before the text is read.
        m_pEdit->GetText(run, line, std::min(column, endCol), line, std::max(column, endCol));
    }
    return TRUE;
}

// Word moves find the runs beside the caret without copying its line, which may be millions of
// characters long.
void SECEditController::MoveWordLeft(BOOL skipBlanks)
{
    const SECEditLineCol caret = m_caret;
    const std::optional<CharRunEnd> run = CharRunBeside(caret.m_nLine, std::min(caret.m_nCol, LineLength(caret.m_nLine)), false);
    if (!run)
        return;
    SECEditLineCol target = run->end;
    // Example for "foo  bar": from column 5 the run before the caret is the blanks, ending at 3,
    // so the caret goes on to 0, the start of "foo". From column 8 it stops at 5, the start of
    // "bar". The move also goes on after crossing a line break, unless it landed at column 0.
    if (skipBlanks && target.m_nCol != 0 && (target.m_nLine != caret.m_nLine || run->charClass == 0)) {
        // Blanks (or the line break) before the caret: on to the start of the word before them.
        if (const std::optional<CharRunEnd> before = CharRunBeside(target.m_nLine, target.m_nCol, false))
            target = before->end;
    }
    SetCaretPosition(target.m_nLine, target.m_nCol, FALSE);
}

void SECEditController::MoveWordRight(BOOL skipBlanks)
{
    const SECEditLineCol caret = m_caret;
    const std::optional<CharRunEnd> run = CharRunBeside(caret.m_nLine, std::min(caret.m_nCol, LineLength(caret.m_nLine)), true);
    if (!run)
        return;
    SECEditLineCol target = run->end;
    // Example for "foo  bar": from 0 the word ends at 3 and the blanks after it take the caret to
    // 5. After a line break, the next line's leading blanks are skipped the same way.
    if (skipBlanks && target.m_nCol < LineLength(target.m_nLine)) {
        // Blanks after the word: past them too.
        if (const std::optional<CharRunEnd> after = CharRunBeside(target.m_nLine, target.m_nCol, true); after && after->charClass == 0)
            target = after->end;
    }
    SetCaretPosition(target.m_nLine, target.m_nCol, FALSE);
}

void SECEditController::ScrollLines(int lines, int columns)
{
    if (m_bScrollByMessages) {
        // Each line or column is a separate scroll message, so scrolling n lines sends n messages.
        for (int i = 0; i < std::abs(lines); ++i)
            ::SendMessageW(m_hWnd, WM_VSCROLL, lines < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        for (int i = 0; i < std::abs(columns); ++i)
            ::SendMessageW(m_hWnd, WM_HSCROLL, columns < 0 ? SB_LINELEFT : SB_LINERIGHT, 0);
        return;
    }
    m_pViewport->ScrollTo(m_pViewport->GetTopLine() + lines, m_pViewport->GetLeftColumn() + columns);
}

// ---- selection -----------------------------------------------------------------------------

void SECEditController::SelectAll()
{
    ClearSelection(TRUE);
    if (m_pEdit->GetLineCount() < 1)
        return;
    {
        // The Frozen scope covers only the jump to the end, so it does not scroll the view.
        // Extending back to the start puts the anchor at the end and the caret at the top, which
        // is then scrolled into view.
        Frozen frozen(*this);
        MoveDocEnd();
    }
    Extend(&SECEditController::MoveDocStart);
    AfterMove(TRUE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

BOOL SECEditController::GetWordAt(const SECEditLineCol& position, int& start, int& end, int limit)
{
    const int line = position.m_nLine;
    const int length = LineLength(line);
    int column = std::min(position.m_nCol, length);
    if (length == 0)
        return FALSE;
    // The word the caret touches: the run at the caret, or the one just before it.
    if (column == length || (column > 0 && CharClassAt(line, column) == 0 && CharClassAt(line, column - 1) != 0))
        --column;
    start = RunEdge(line, column + 1, false, limit);
    end = RunEdge(line, column, true, limit);
    return TRUE;
}

CString SECEditController::GetWordAtCaret()
{
    // Each edge looked for one character past the limit, so that a longer word is known as such
    // without reading it whole.
    int start = 0, end = 0;
    CString word;
    // A word of exactly 1025 characters shows up as end - start = 1025 and is refused without
    // being read whole. A run of blanks starts with class 0 and gives no word.
    if (GetWordAt(m_caret, start, end, SuggestedFindTextLimit + 1) && end - start <= SuggestedFindTextLimit
        && CharClassAt(m_caret.m_nLine, start) != 0)
        m_pEdit->GetText(word, m_caret.m_nLine, start, m_caret.m_nLine, end);
    return word;
}

void SECEditController::SelectWordAtCaret()
{
    int start = -1, end = -1;
    if (!GetWordAt(m_caret, start, end) || start < 0 || end < 0 || start == end)
        return;
    ClearSelection(TRUE);
    // The anchor goes at the word's start and the caret at its end, so later Shift moves extend
    // from the word's right edge.
    m_sel.SetCaret({ m_caret.m_nLine, start }, SelectStream);
    SetCaretPosition(m_caret.m_nLine, end, FALSE);
    int first = 0, last = 0;
    m_sel.MoveEnd(m_caret.m_nLine, end, first, last);
    RepaintLines(first, last);
    m_nDesiredX = m_ptCaret.x;
}

void SECEditController::SelectLinesRange(int first, int last)
{
    ClearSelection(TRUE);
    m_sel.SetCaret({ first, 0 }, SelectLines);
    int a = 0, b = 0;
    // The end goes at the last line's length, so the last line is selected whole in SelectLines
    // mode. The changed range MoveEnd reports is not used, because first..last is repainted
    // instead.
    m_sel.MoveEnd(last, LineLength(last), a, b);
    RepaintLines(first, last);
}

void SECEditController::SelectCaretLines()
{
    // A selection that a mouse drag is still making counts as none, so only the caret's line is
    // taken.
    if (SelectionExists())
        SelectLinesRange(m_sel.GetFirst().m_nLine, m_sel.GetLast().m_nLine);
    else
        SelectLinesRange(m_caret.m_nLine, m_caret.m_nLine);
}

void SECEditController::SetSelection(int line1, int col1, int line2, int col2, int mode)
{
    SetSelection(SECEditLineColPair(line1, col1, line2, col2), mode);
}

void SECEditController::SetSelection(const SECEditLineColPair& pair, int mode)
{
    ClearSelection(TRUE);
    // A start past the end of the text leaves nothing selected. An end below the last line is
    // clamped to the end of the text.
    if (pair.m_start.m_nLine > LastLine() || (pair.m_start.m_nLine == LastLine() && pair.m_start.m_nCol > LineLength(LastLine())))
        return;
    SECEditLineCol end = pair.m_end;
    if (end.m_nLine > LastLine())
        end = { LastLine(), LineLength(LastLine()) };
    // The caret is placed at the start first, so the anchor takes the position SetCaretPosition
    // settles on, not the raw pair.
    SetCaretPosition(pair.m_start.m_nLine, pair.m_start.m_nCol, FALSE);
    m_sel.SetCaret(m_caret, SelectStream);
    SetCaretPosition(end.m_nLine, end.m_nCol, FALSE);
    EnsureCaretVisible();
    int first = 0, last = 0;
    m_sel.MoveEnd(m_caret.m_nLine, m_caret.m_nCol, first, last);
    // The mode is set after MoveEnd. A column drag is stored as a plain column selection.
    m_sel.m_nMode = mode == SelectColumnDrag ? SelectColumn : mode;
    RepaintLines(m_sel.GetFirst().m_nLine, m_sel.GetLast().m_nLine);
}

void SECEditController::GetSelectionText(CString& text)
{
    text.Empty();
    if (!m_sel.HasSelection())
        return;
    if (IsColumnSelection()) {
        // Each line of a column block gets its columns from GetColumnRange, clipped to the line's
        // text, and is followed by a line break, the last line included. A line shorter than the
        // block gives only the break.
        for (int line = m_sel.GetFirst().m_nLine; line <= m_sel.GetLast().m_nLine; ++line) {
            int start = 0, end = 0;
            GetColumnRange(line, start, end);
            const CString content = LineText(line);
            if (start < content.GetLength())
                text += content.Mid(start, std::min(end, content.GetLength()) - start);
            text += linebreak::Written;
        }
        return;
    }
    int sl = 0, sc = 0, el = 0, ec = 0;
    GetSelection(sl, sc, el, ec);
    // Columns are clipped to the line lengths, so virtual space at either end adds no blanks to
    // the text.
    m_pEdit->GetText(text, sl, std::min(sc, LineLength(sl)), el, std::min(ec, LineLength(el)));
}
