#include "editor/EditReplaceAll.h"

#include "platform/base/LineBreaks.h"

#include <algorithm>
#include <climits>

namespace {

// Display columns from a start column, tabs going to the next multiple of tab.
long long Advance(long long column, wchar_t ch, int tab)
{
    return ch == L'\t' ? column + tab - column % tab : column + 1;
}

// The width the rest of a line of the piece (from a match's end to the line's end) adds to a line
// that reaches some column before it, asked for rests in order. After a tab the columns are the same
// whatever came before, up to a multiple of tab: so the width after the rest's first tab is a
// difference of columns counted once along the line from its first tab on.
class RestOfLine {
public:
    RestOfLine(std::wstring_view piece, int tab) : m_piece(piece), m_tab(tab) {}

    // The column the line reaches when the rest from `from` follows text that ends at column.
    long long End(size_t from, long long column)
    {
        if (from >= m_lineEnd || !m_started)
            StartLine(from);
        if (m_tabAt < from || m_tabAt == NoTab)
            FindTab(from);
        if (m_tabAt == NoTab)
            return column + static_cast<long long>(m_lineEnd - from);
        const long long beforeTab = column + static_cast<long long>(m_tabAt - from);
        return (beforeTab / m_tab + 1) * m_tab + (m_lineWidth - m_afterTab);
    }

private:
    static constexpr size_t NoTab = static_cast<size_t>(-1);

    // The line that holds from: its end, and its width from its first tab at or after from on.
    void StartLine(size_t from)
    {
        m_started = true;
        m_lineEnd = from;
        while (m_lineEnd < m_piece.size() && !linebreak::IsBreakChar(m_piece[m_lineEnd]))
            ++m_lineEnd;
        m_cursor = from;
        while (m_cursor < m_lineEnd && m_piece[m_cursor] != L'\t')
            ++m_cursor;
        m_column = 0;
        m_lineWidth = 0;
        for (size_t i = m_cursor; i < m_lineEnd; ++i)
            m_lineWidth = Advance(m_lineWidth, m_piece[i], m_tab);
        m_tabAt = NoTab;
    }
    // The first tab at or after from, and the column just after it, counted from the line's first.
    void FindTab(size_t from)
    {
        m_tabAt = NoTab;
        for (; m_cursor < m_lineEnd; ++m_cursor) {
            const wchar_t ch = m_piece[m_cursor];
            m_column = Advance(m_column, ch, m_tab);
            if (ch == L'\t' && m_cursor >= from) {
                m_tabAt = m_cursor++;
                m_afterTab = m_column;
                return;
            }
        }
    }

    std::wstring_view m_piece;
    int m_tab;
    bool m_started = false;
    size_t m_lineEnd = 0;
    size_t m_cursor = 0;     // how far the columns are counted
    long long m_column = 0;  // the column at m_cursor, from the line's first tab
    long long m_lineWidth = 0;
    size_t m_tabAt = NoTab;  // the last tab found
    long long m_afterTab = 0;
};

// Text appended to a line that reaches column: the column its last line reaches, and whether a
// line it ends was wider than maximum.
struct Appended {
    long long column = 0;
    bool tooWide = false;
};

Appended Append(long long column, std::wstring_view text, int tab, long long maximum)
{
    Appended result { column, false };
    for (const wchar_t ch : text) {
        if (linebreak::IsBreakChar(ch)) {
            result.tooWide |= result.column > maximum;
            result.column = 0;
        } else {
            result.column = Advance(result.column, ch, tab);
        }
    }
    return result;
}

// How many characters of the piece go between two asks of keepGoing.
constexpr size_t AskEvery = 1 << 16;

// The place reached from place, where the text offset lies, by text[offset, end).
SECEditLineCol Advanced(SECEditLineCol place, std::wstring_view text, size_t offset, size_t end)
{
    return PlaceAfter(place, text.substr(offset, end - offset), offset > 0 ? text[offset - 1] : L'\0');
}

// Whether offset lies between the CR and the LF of a line break.
bool InsideLineBreak(ISECEditBuffer& buffer, int offset)
{
    return linebreak::Inside(buffer.GetCharAt(offset - 1), buffer.GetCharAt(offset));
}

} // namespace

EditReplaceAllText BuildReplaceAllText(std::wstring_view piece, int pieceStart, std::span<const EditMatch> matches,
                                       const std::function<CString(std::wstring_view piece, size_t match)>& replacement,
                                       EditLineWidthLimit limit, const std::function<bool()>& keepGoing, size_t cutEvery)
{
    EditReplaceAllText result;
    const int tab = std::max(limit.tab, 1);
    std::wstring& out = result.text;
    out.reserve(piece.size() + piece.size() / 8);
    RestOfLine rest(piece, tab);
    long long column = 0; // the column out's last line reaches
    size_t copied = 0; // piece[0, copied) is in out
    size_t nextAsk = AskEvery;
    std::vector<EditReplaceAllCut>& cuts = result.cuts;
    const EditReplaceAllCut origin;
    auto lastCut = [&]() -> const EditReplaceAllCut& { return cuts.empty() ? origin : cuts.back(); };
    // A cut at piece offset at, where out ends. None between a CR and its LF.
    auto cutAt = [&](size_t at) {
        const EditReplaceAllCut& last = lastCut();
        if (at <= last.piece || (at < piece.size() && piece[at] == L'\n'))
            return;
        cuts.push_back({ at, out.size(), Advanced(last.inPiece, piece, last.piece, at), Advanced(last.inText, out, last.text, out.size()),
            result.replaced });
    };
    for (const EditMatch& match : matches) {
        if (match.offset < pieceStart)
            continue; // before the piece: never expected from a search
        const size_t start = static_cast<size_t>(match.offset - pieceStart);
        const size_t end = start + static_cast<size_t>(match.length);
        if (start < copied || end > piece.size())
            continue; // not in order: never expected from a search
        if (keepGoing && start >= nextAsk) {
            nextAsk = start + AskEvery;
            if (!keepGoing()) {
                result.cancelled = true;
                return result;
            }
        }
        // A long part ends before the text up to the match; a long stretch with no match is a
        // part of its own.
        if (start - lastCut().piece >= cutEvery)
            cutAt(copied);
        const std::wstring_view before = piece.substr(copied, start - copied);
        out.append(before);
        column = Append(column, before, tab, LLONG_MAX).column;
        copied = start;
        if (start - lastCut().piece >= cutEvery)
            cutAt(start);

        const CString with = replacement(piece, static_cast<size_t>(&match - matches.data()));
        const std::wstring_view replacementText = with.view();
        const Appended replaced = Append(column, replacementText, tab, limit.maximum);
        if (replaced.tooWide || rest.End(end, replaced.column) > limit.maximum) {
            result.lineTooLong = true;
            break;
        }
        out.append(replacementText);
        column = replaced.column;
        copied = end;
        result.endOfLast = static_cast<int>(out.size());
        ++result.replaced;
    }
    if (piece.size() - lastCut().piece >= cutEvery)
        cutAt(copied);
    out.append(piece.substr(copied));
    cuts.push_back({ piece.size(), out.size(), Advanced(lastCut().inPiece, piece, lastCut().piece, piece.size()),
        Advanced(lastCut().inText, out, lastCut().text, out.size()), result.replaced });
    return result;
}

std::vector<EditReplaceAllWrite> ReplaceAllWrites(const EditReplaceAllText& replaced)
{
    std::vector<EditReplaceAllWrite> writes;
    EditReplaceAllCut from;
    for (const EditReplaceAllCut& to : replaced.cuts) {
        if (to.replacedBefore > from.replacedBefore) {
            // The parts before are written: the part starts where the text has it.
            const SECEditLineCol start = from.inText;
            const SECEditLineCol end = to.inPiece.m_nLine == from.inPiece.m_nLine
                ? SECEditLineCol(start.m_nLine, start.m_nCol + to.inPiece.m_nCol - from.inPiece.m_nCol)
                : SECEditLineCol(start.m_nLine + to.inPiece.m_nLine - from.inPiece.m_nLine, to.inPiece.m_nCol);
            writes.push_back({ SECEditLineColPair(start, end), from.text, to.text });
        }
        from = to;
    }
    return writes;
}

std::vector<EditReplaceAllBlock> SplitReplaceAllBlocks(ISECEditBuffer& buffer, const std::vector<EditMatch>& matches, int blockChars,
                                                       const EditMatchGroups* groups)
{
    // The matches come in order, so one pass down the lines finds the line of each; a group
    // before its match steps back.
    const int lineCount = buffer.GetLineCount();
    int line = 0;
    auto lineStart = [&](int l) { return l < lineCount ? buffer.LineColToOffset(l, 0) : INT_MAX; };
    auto lineOf = [&](int offset) {
        while (line > 0 && lineStart(line) > offset)
            --line;
        while (lineStart(line + 1) <= offset)
            ++line;
        return line;
    };
    std::vector<EditReplaceAllBlock> blocks;
    for (size_t i = 0; i < matches.size(); ++i) {
        int start = matches[i].offset, end = start + matches[i].length;
        if (groups && groups->perMatch > 0 && groups->spans.size() >= (i + 1) * groups->perMatch) {
            for (const auto& [groupStart, groupLength] : groups->Of(i)) {
                if (groupStart < 0)
                    continue;
                start = std::min(start, groupStart);
                end = std::max(end, groupStart + groupLength);
            }
        }
        const int startLine = lineOf(start);
        // A match that ends inside a CR LF takes the line after it into its block: a block's last
        // line ends before its line break.
        int endLine = lineOf(end);
        if (end > start && end + 1 == lineStart(endLine + 1) && InsideLineBreak(buffer, end))
            ++endLine;
        EditReplaceAllBlock* block = blocks.empty() ? nullptr : &blocks.back();
        const bool joins = block && (startLine <= block->lastLine || end - block->start <= blockChars);
        if (!joins) {
            blocks.push_back({ i, i, startLine, startLine, lineStart(startLine) });
            block = &blocks.back();
        }
        block->last = i + 1;
        block->lastLine = std::max(block->lastLine, endLine);
        if (startLine < block->firstLine) {
            // Reaches back into the lines of blocks before: one block with them.
            block->firstLine = startLine;
            block->start = lineStart(startLine);
            while (blocks.size() > 1 && blocks[blocks.size() - 2].lastLine >= blocks.back().firstLine) {
                const EditReplaceAllBlock merged = blocks.back();
                blocks.pop_back();
                EditReplaceAllBlock& before = blocks.back();
                before.last = merged.last;
                before.lastLine = std::max(before.lastLine, merged.lastLine);
                if (merged.firstLine < before.firstLine) {
                    before.firstLine = merged.firstLine;
                    before.start = merged.start;
                }
            }
        }
    }
    return blocks;
}
