/*
 * Implements the position arithmetic behind the edit types. It shifts a position or a pair across
 * an inserted or deleted range, tests containment and overlap on pairs whose ends may be in either
 * order, and moves a selection's caret end while reporting the rows to repaint. It also keeps
 * comment spans sorted by their end, and finds where a text leaves the caret. Every pair method
 * normalizes first, so callers need not order the ends.
 */
#include "editor/EditTypes.h"

#include "platform/base/LineBreaks.h"

int SECEditLineCol::AdjustForEdit(const SECEditLineColPair& range, BOOL insert)
{
    const SECEditLineColPair edit = range.Normalized();
    const SECEditLineCol& s = edit.m_start;
    const SECEditLineCol& e = edit.m_end;
    if (*this < s)
        return 0;
    if (insert) {
        if (m_nLine == s.m_nLine)
            m_nCol += e.m_nCol - s.m_nCol;
        m_nLine += e.m_nLine - s.m_nLine;
        return 1;
    }
    // For a deletion, a position at the start stays put, and one inside the range up to its end
    // collapses onto the start.
    if (*this == s)
        return 0;
    if (*this <= e) {
        *this = s;
        return 1;
    }
    if (m_nLine == e.m_nLine)
        m_nCol = s.m_nCol + (m_nCol - e.m_nCol);
    m_nLine -= e.m_nLine - s.m_nLine;
    return 1;
}

bool SECEditLineColPair::Contains(const SECEditLineCol& position) const
{
    const SECEditLineColPair n = Normalized();
    return n.m_start <= position && position <= n.m_end;
}

bool SECEditLineColPair::Overlaps(const SECEditLineColPair& other) const
{
    // An other pair that ends at or before (0,0), or is empty or reversed, is tested as the single
    // point at its start.
    if (other.m_end <= SECEditLineCol(0, 0) || other.m_end <= other.m_start)
        return Contains(other.m_start);
    return Contains(other.m_start) || Contains(other.m_end) || other.Contains(m_start) || other.Contains(m_end);
}

BOOL SECEditLineColPair::AdjustForEdit(const SECEditLineColPair& range, BOOL insert)
{
    // Both ends are adjusted before they are combined, so a short-circuit can never leave the end
    // unmoved.
    const int startMoved = m_start.AdjustForEdit(range, insert);
    const int endMoved = m_end.AdjustForEdit(range, insert);
    return startMoved || endMoved;
}

bool SECEditSelection::MoveEnd(int line, int column, int& firstLine, int& lastLine)
{
    const SECEditLineCol old = m_end;
    m_end = { line, column };
    firstLine = std::min(old.m_nLine, line);
    lastLine = std::max(old.m_nLine, line);
    return old != m_end;
}

INT_PTR SECEditMLCommentArray::Add(const SECEditMLComment& span)
{
    // Scanning from the back finds the slot at once when spans arrive in end order. A span whose
    // end equals existing ends goes in before them.
    for (INT_PTR i = GetSize() - 1; i >= 0; --i) {
        if (GetAt(i).m_end < span.m_end) {
            InsertAt(i + 1, span);
            return i + 1;
        }
    }
    InsertAt(0, span);
    return 0;
}

SECEditLineCol PlaceAfter(const SECEditLineCol& place, std::wstring_view text, wchar_t before)
{
    // Without a break the column just grows by the text's length. Otherwise the line grows by the
    // breaks counted, and the column is the number of characters after the last break: (3,4) over
    // "ab\ncd" gives (4,2).
    const size_t lastBreakChar = text.find_last_of(L"\r\n");
    if (lastBreakChar == std::wstring_view::npos)
        return { place.m_nLine, place.m_nCol + static_cast<int>(text.size()) };
    return { place.m_nLine + linebreak::Count(text.data(), text.size(), before), static_cast<int>(text.size() - lastBreakChar - 1) };
}
