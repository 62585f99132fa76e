/*
 * Stores editable text as a gap buffer and keeps a lazily built line index over it. The text is
 * held in one array with an unused gap at m_gapStart..m_gapEnd. It starts narrow, one byte per
 * character, and is widened to wchar_t for good once a character above 0xFF arrives or a very long
 * piece is asked for. Line starts are indexed only as far as callers reach (m_nKnownLines). Edits
 * adjust m_nLineCount and drop index entries past the edited line, so later lookups rescan from
 * the last start still known. Searches read gap-free pieces through Piece or Contiguous, and
 * regular expressions go through a replaceable engine factory, one window at a time.
 */
#include "editor/EditBuffer.h"

#include "editor/ScriptEncoding.h"

#include "platform/base/ChosenWait.h"
#include "platform/base/LineBreaks.h"
#include "platform/base/TextEncoding.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <string_view>
#include <tuple>

namespace {

EditRegexFactory& RegexFactory()
{
    // Made on first call and shared by FindRegex, FindAll and SetEditRegexFactory.
    static EditRegexFactory factory;
    return factory;
}

// The most matches a search reserves room for before it has found them.
constexpr size_t ReservedMatches = size_t { 1 } << 22;

// A wide piece bigger than this is not kept for the next, smaller one.
constexpr size_t KeptWidenedPiece = 1 << 16;

} // namespace

EditRegexFactory SetEditRegexFactory(EditRegexFactory factory)
{
    // The swap hands back the factory that was in use, so a caller can put it back later.
    std::swap(RegexFactory(), factory);
    return factory;
}

void SECEditBlockBuffer::Clear()
{
    // Back to one empty, narrow line: a single index entry starting at 0 whose length (-1) is
    // still to be measured.
    m_narrow = {};
    m_wide = {};
    m_bWide = false;
    m_widened = {};
    m_gapStart = m_gapEnd = 0;
    m_lines.assign(1, { 0, -1 });
    m_nKnownLines = 1;
    m_nLineCount = 1;
}

wchar_t SECEditBlockBuffer::At(int offset) const
{
    // Offsets outside the text give L'\0', which InsertText, DeleteText and IsWholeWord read as
    // "no character" at either end.
    if (offset < 0 || offset >= GetTextLength())
        return L'\0';
    // Offsets at or past the gap skip over it: with the gap at [3, 8), offset 4 is stored at 9.
    const size_t stored = offset < m_gapStart ? offset : offset + GapLength();
    return WithArray([stored](const auto& array) { return static_cast<wchar_t>(array[stored]); });
}

void SECEditBlockBuffer::Widen()
{
    if (m_bWide)
        return;
    // The gap is not copied: its pages stay untouched.
    m_wide.resize(m_narrow.size());
    std::copy(m_narrow.begin(), m_narrow.begin() + m_gapStart, m_wide.begin());
    std::copy(m_narrow.begin() + m_gapEnd, m_narrow.end(), m_wide.begin() + m_gapEnd);
    m_narrow = {};
    m_bWide = true;
}

void SECEditBlockBuffer::MoveGap(int offset)
{
    // Shifts the characters between offset and the gap across the gap, keeping its length. Gap [5,
    // 10) moved to 2: characters 2..4 go to 7..9 and the gap becomes [2, 7). Moved to 8 instead:
    // characters 10..12 go to 5..7 and the gap becomes [8, 13). offset must lie within [0, text
    // length].
    WithArray([this, offset](auto& array) {
        auto* data = array.data();
        if (offset < m_gapStart)
            std::copy_backward(data + offset, data + m_gapStart, data + m_gapEnd);
        else if (offset > m_gapStart)
            std::copy(data + m_gapEnd, data + m_gapEnd + (offset - m_gapStart), data + m_gapStart);
    });
    const int gap = GapLength();
    m_gapStart = offset;
    m_gapEnd = offset + gap;
}

void SECEditBlockBuffer::EnsureGap(int length)
{
    if (GapLength() >= length)
        return;
    // Reallocates only when the gap is too small; GapToOpen chooses the new size, and the text
    // after the gap lands right after the new gap.
    const int newGap = GapToOpen(length);
    WithArray([this, newGap](auto& array) {
        std::remove_reference_t<decltype(array)> grown(static_cast<size_t>(GetTextLength()) + newGap);
        std::copy(array.begin(), array.begin() + m_gapStart, grown.begin());
        std::copy(array.begin() + m_gapEnd, array.end(), grown.begin() + m_gapStart + newGap);
        array.swap(grown);
    });
    m_gapEnd = m_gapStart + newGap;
}

void SECEditBlockBuffer::Reserve(size_t characters)
{
    // Worked in long long so that a request below the current length gives a negative need instead
    // of wrapping round.
    const auto needed = static_cast<long long>(characters) - GetTextLength();
    if (needed > GapLength()) {
        // With the gap moved to the end, only the text before it has to be copied into the larger
        // array.
        MoveGap(GetTextLength());
        // Text 100000, characters 800000, no gap: need 700000, plus the larger of GrowthStep and
        // 100000.
        const int gap = static_cast<int>(needed + std::max<long long>(GrowthStep, static_cast<long long>(characters) / 8));
        WithArray([this, gap](auto& array) {
            std::remove_reference_t<decltype(array)> grown(static_cast<size_t>(GetTextLength()) + gap);
            std::copy(array.begin(), array.begin() + m_gapStart, grown.begin());
            array.swap(grown);
        });
        m_gapEnd = m_gapStart + gap;
    }
}

template <typename Array>
const typename Array::value_type* SECEditBlockBuffer::Piece(Array& array, int from, int to)
{
    // An empty array has no data, so a static zero character stands in for the piece.
    static const typename Array::value_type empty{};
    if (array.empty())
        return &empty;
    // A gap that splits [from, to) is moved to whichever end needs fewer characters moved. With
    // the gap at 10 and range [2, 12), moving it to 12 shifts 2 characters instead of 8. The
    // returned pointer holds only until the gap moves again.
    if (from < m_gapStart && to > m_gapStart) {
        // Move the fewer characters.
        if (to - m_gapStart < m_gapStart - from)
            MoveGap(to);
        else
            MoveGap(from);
    }
    return array.data() + (from < m_gapStart ? from : from + GapLength());
}

const wchar_t* SECEditBlockBuffer::Contiguous(int from, int to)
{
    // Wide text is returned in place; narrow text is copied into the reused m_widened scratch,
    // which holds until the next Contiguous or ReleaseWidened.
    if (m_bWide)
        return Piece(m_wide, from, to);
    const unsigned char* piece = Piece(m_narrow, from, to);
    const auto count = static_cast<size_t>(std::max(to - from, 0));
    // A scratch above 65536 characters is freed when the piece needs under a quarter of it.
    // Capacity 100000 and 20000 wanted: it is dropped and 20000 are reserved.
    if (m_widened.capacity() > KeptWidenedPiece && count < m_widened.capacity() / 4)
        m_widened = {};
    if (count > m_widened.capacity()) {
        m_widened = {};
        m_widened.reserve(count);
        AdviseLargePages(m_widened.data(), count * sizeof(wchar_t));
    }
    m_widened.assign(piece, piece + count);
    return m_widened.data();
}

template <typename Predicate>
int SECEditBlockBuffer::FindForward(int from, Predicate isWanted) const
{
    // Gives the first offset at or after from whose character matches, searching before the gap
    // and then after it. With no match it gives the text length: an array of 20 holding a gap of 5
    // gives 15. from must not pass the text length.
    return WithArray([&](const auto& array) {
        const auto* data = array.data();
        if (from < m_gapStart) {
            const auto* hit = std::find_if(data + from, data + m_gapStart, isWanted);
            if (hit != data + m_gapStart)
                return static_cast<int>(hit - data);
            from = m_gapStart;
        }
        const auto* end = data + array.size();
        const auto* hit = std::find_if(data + from + GapLength(), end, isWanted);
        return static_cast<int>(hit - data) - GapLength();
    });
}

bool SECEditBlockBuffer::IndexLine(int line)
{
    if (line < 0 || line >= m_nLineCount)
        return false;
    const int textLength = GetTextLength();
    // Each pass reads the last known start, finds the next break and records the start after it.
    // Any cached length is reset to -1, so lengths kept for forgotten lines never come back.
    while (m_nKnownLines <= line) {
        const LineInfo& last = m_lines[m_nKnownLines - 1];
        const int lineBreak = FindForward(last.start, linebreak::IsBreakChar);
        if (lineBreak >= textLength)
            return false; // the line count and the text disagree; never index past the text
        // A pair that linebreak::Inside reports as one break (a CR LF) is stepped over as a whole.
        const int next = lineBreak + (linebreak::Inside(At(lineBreak), At(lineBreak + 1)) ? 2 : 1);
        m_lines[m_nKnownLines] = { next, -1 };
        ++m_nKnownLines;
    }
    return true;
}

int SECEditBlockBuffer::LineColToOffset(int line, int column)
{
    if (column < 0 || !IndexLine(line))
        return -1;
    // Column 0 is always allowed. Otherwise the column may reach just past the line's break, which
    // is the next line's start.
    if (column > 0 && column > GetLineLengthWithEnd(line))
        return -1;
    return m_lines[line].start + column;
}

BOOL SECEditBlockBuffer::OffsetToLineCol(int offset, int& line, int& column)
{
    if (offset < 0 || offset > GetTextLength())
        return FALSE;
    if (m_nLineCount == 1) {
        line = 0;
        column = offset;
        return TRUE;
    }
    // Binary search for the last line whose start is at or below offset, indexing lines as far as
    // each probe reaches.
    int low = 0, high = m_nLineCount - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (!IndexLine(mid))
            return FALSE;
        if (m_lines[mid].start <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    line = low;
    column = offset - m_lines[low].start;
    return TRUE;
}

int SECEditBlockBuffer::GetLineLengthWithEnd(int line)
{
    if (!IndexLine(line))
        return -1;
    // The last line, or one whose next line cannot be indexed, runs to the text's end.
    if (line + 1 < m_nLineCount && IndexLine(line + 1))
        return m_lines[line + 1].start - m_lines[line].start;
    return GetTextLength() - m_lines[line].start;
}

int SECEditBlockBuffer::GetLineLength(int line)
{
    if (!IndexLine(line))
        return -1;
    LineInfo& info = m_lines[line];
    // A length of -1 is not yet measured; the measure runs up to the first break character or the
    // text's end and is cached.
    if (info.length != -1)
        return info.length;
    info.length = FindForward(info.start, linebreak::IsBreakChar) - info.start;
    return info.length;
}

BOOL SECEditBlockBuffer::InsertText(SECEditLineColPair& range, const wchar_t* text, int length)
{
    const int offset = LineColToOffset(range.m_start.m_nLine, range.m_start.m_nCol);
    // Fails before touching anything when the start is not a valid place or there is no text.
    if (offset < 0 || !text)
        return FALSE; // nothing was inserted, whatever the range's end says
    if (length < 0)
        length = static_cast<int>(std::wstring_view(text).size());
    if (length == 0) {
        range.m_end = range.m_start;
        return TRUE;
    }

    // The neighbours are read before the edit; the line count and the CR LF checks below depend on
    // them.
    const wchar_t before = At(offset - 1), after = At(offset);
    // Narrow storage holds only 0..0xFF, so the first wider character widens everything.
    // FindInPiece depends on this.
    if (!m_bWide && std::any_of(text, text + length, [](wchar_t ch) { return static_cast<unsigned>(ch) > 0xFF; }))
        Widen();
    // The text is written into the gap at offset, and the gap's start moves past it.
    MoveGap(offset);
    EnsureGap(length);
    WithArray([&](auto& array) {
        using Char = typename std::remove_reference_t<decltype(array)>::value_type;
        std::transform(text, text + length, array.begin() + m_gapStart, [](wchar_t ch) { return static_cast<Char>(ch); });
    });
    m_gapStart += length;

    // The line breaks the text begins, and an LF after it that now begins a line break of its
    // own or ends a CR LF with the text's last character.
    const int added = linebreak::Count(text, length, before)
        + linebreak::Begins(after, text[length - 1]) - linebreak::Begins(after, before);
    const int startLine = range.m_start.m_nLine;
    m_nLineCount += added;
    // New entries lie past m_nKnownLines and are filled by IndexLine.
    m_lines.resize(m_nLineCount);
    // An LF put after a lone CR ends the line before: the line that started there starts later.
    const bool joinedBefore = linebreak::Inside(before, text[0]);
    // Keeps the line starts up to the edited line and drops the rest, since every later start has
    // moved.
    ForgetLinesAfter(joinedBefore ? startLine - 1 : startLine);
    KeepLengthAcross(startLine, range.m_start.m_nCol, text, length);

    // When the start line itself may have moved, both ends are found again by searching the line
    // index.
    if (joinedBefore || linebreak::Inside(text[length - 1], after) || linebreak::Inside(before, after)) {
        // A CR LF was made or parted: the places are read from the index.
        if (!OffsetToLineCol(offset, range.m_start.m_nLine, range.m_start.m_nCol)
            || !OffsetToLineCol(offset + length, range.m_end.m_nLine, range.m_end.m_nCol))
            return FALSE;
        return range.IsOrdered();
    }
    const wchar_t* lastBreak = std::find_if(std::make_reverse_iterator(text + length), std::make_reverse_iterator(text),
                                            linebreak::IsBreakChar).base();
    // Inserting "ab\ncd" at column 4 ends one line down at column 2, after the last break; text
    // without a break ends at the start column plus length.
    range.m_end.m_nLine = startLine + added;
    range.m_end.m_nCol = lastBreak != text ? static_cast<int>(text + length - lastBreak) : range.m_start.m_nCol + length;
    return range.IsOrdered();
}

void SECEditBlockBuffer::ForgetLinesAfter(int line)
{
    m_nKnownLines = std::max(1, std::min(m_nKnownLines, line + 1));
}

void SECEditBlockBuffer::KeepLengthAcross(int line, int column, const wchar_t* text, int length)
{
    LineInfo& info = m_lines[line];
    const bool lineEnd = std::any_of(text, text + length, linebreak::IsBreakChar);
    // Characters put before the line's end lengthen it; else it is measured again.
    info.length = !lineEnd && info.length >= 0 && column <= info.length ? info.length + length : -1;
}

BOOL SECEditBlockBuffer::DeleteText(const SECEditLineColPair& range)
{
    // Ordered first, so a range given end before start deletes the same characters.
    const SECEditLineColPair n = range.Normalized();
    const int from = LineColToOffset(n.m_start.m_nLine, n.m_start.m_nCol);
    const int to = LineColToOffset(n.m_end.m_nLine, n.m_end.m_nCol);
    if (from < 0 || to < 0)
        return FALSE;
    if (from == to)
        return TRUE;

    const wchar_t before = At(from - 1), last = At(to - 1), after = At(to);
    // With the gap at from, the deleted characters sit just after m_gapEnd. They are counted
    // there, then taken into the gap by moving m_gapEnd, with no copy.
    MoveGap(from);
    // The line breaks the text began, and an LF after it that now ends a CR LF with the character
    // before the text or begins a line break of its own.
    const int removed = WithArray([&](const auto& array) { return linebreak::Count(array.data() + m_gapEnd, to - from, before); })
        - linebreak::Begins(after, before) + linebreak::Begins(after, last);
    const bool lineEndRemoved = WithArray([&](const auto& array) {
        return std::any_of(array.data() + m_gapEnd, array.data() + m_gapEnd + (to - from), [](auto ch) { return linebreak::IsBreakChar(ch); });
    });
    m_gapEnd += to - from;

    const int startLine = n.m_start.m_nLine;
    m_nLineCount -= removed;
    m_lines.resize(m_nLineCount);
    // A lone CR before the text that an LF now follows ends the line before at that LF.
    ForgetLinesAfter(n.m_start.m_nCol == 0 && linebreak::Inside(before, after) ? startLine - 1 : startLine);
    LineInfo& info = m_lines[startLine];
    // Characters taken from before the line's end shorten it; else it is measured again.
    info.length = !lineEndRemoved && info.length >= 0 && n.m_start.m_nCol < info.length ? info.length - (to - from) : -1;
    return TRUE;
}

bool SECEditBlockBuffer::RangeOffsets(int startLine, int startCol, int endLine, int endCol, int& from, int& to)
{
    const int start = LineColToOffset(startLine, startCol);
    int end;
    // An end line or column of -1 means the end of the start line, its break included: a line
    // starting at 10 with 6 characters including its break ends at 16.
    if (endLine == -1 || endCol == -1) {
        const int withEnd = GetLineLengthWithEnd(startLine);
        end = withEnd < 0 ? -1 : m_lines[startLine].start + withEnd;
    } else {
        end = LineColToOffset(endLine, endCol);
    }
    if (start < 0 || end < 0)
        return false;
    // Ends given in either order come out as from <= to.
    std::tie(from, to) = std::minmax(start, end);
    return true;
}

BOOL SECEditBlockBuffer::GetText(CString& text, int startLine, int startCol, int endLine, int endCol)
{
    int from = 0, to = 0;
    if (!RangeOffsets(startLine, startCol, endLine, endCol, from, to))
        return FALSE;
    // Copied straight from the array: a copy needs no wide piece first.
    text = WithArray([&](auto& array) {
        const auto* piece = Piece(array, from, to);
        // Narrow bytes become wchar_t of equal value as the wstring is built.
        return CString(std::wstring(piece, piece + (to - from)));
    });
    return TRUE;
}

int SECEditBlockBuffer::GetTextPointer(const wchar_t*& text, int startLine, int startCol, int endLine, int endCol)
{
    // Null and -1 on a bad range. Otherwise the pointer covers to - from characters and holds
    // until the next edit or the next Contiguous call.
    text = nullptr;
    int from = 0, to = 0;
    if (!RangeOffsets(startLine, startCol, endLine, endCol, from, to))
        return -1;
    // A caller that reads a very long line again and again (typing in it, painting it) would
    // have it copied wide every time: such text is stored wide from then on.
    if (to - from > WidenedPieceLimit)
        Widen();
    text = Contiguous(from, to);
    return to - from;
}

bool SECEditBlockBuffer::IsWordDelimiter(wchar_t ch)
{
    // '_' and '-' count as delimiters too. L'\0' is not in the view, so IsWholeWord tests it
    // apart.
    static constexpr std::wstring_view delimiters = L"\t \\\"'`~-=!@#$%^&*()_+[]{}|;:.,<>/?";
    return delimiters.find(ch) != std::wstring_view::npos;
}

bool SECEditBlockBuffer::IsWholeWord(int offset, int length)
{
    // Because At gives L'\0' outside the text, a match at the text's start or end counts as
    // bounded there.
    auto isLineBound = [](wchar_t ch) { return linebreak::IsBreakChar(ch) || ch == L'\0'; };
    const wchar_t before = At(offset - 1);
    const wchar_t after = At(offset + length);
    return (isLineBound(before) || IsWordDelimiter(before)) && (isLineBound(after) || IsWordDelimiter(after));
}

// text points at the character of the offset.
template <typename Char>
bool SECEditBlockBuffer::MatchAt(const Char* text, int offset, const EditFindRequest& request)
{
    // Compares one character at a time, lowering both sides with towlower unless case must match.
    // A narrow character is compared as the wchar_t of the same value.
    const wchar_t* pattern = request.pattern.GetString();
    const int length = request.pattern.GetLength();
    for (int i = 0; i < length; ++i) {
        const wchar_t ch = text[i];
        if (request.matchCase ? ch != pattern[i] : std::towlower(ch) != std::towlower(pattern[i]))
            return false;
    }
    return !request.wholeWord || IsWholeWord(offset, length);
}

// The offset of the first (forward) or last match lying wholly inside [from, to), or -1.
int SECEditBlockBuffer::FindInRange(int from, int to, bool forward, const EditFindRequest& request)
{
    const int length = request.pattern.GetLength();
    // Clamped to the text. A range shorter than the pattern holds no match: [8, 10) for a
    // 3-character pattern gives -1.
    from = std::max(from, 0);
    to = std::min(to, GetTextLength());
    if (to - from < length)
        return -1;
    // Piece moves the gap out of [from, to), so the whole range is read through one pointer.
    return WithArray([&](auto& array) { return FindInPiece(Piece(array, from, to), from, to, forward, request); });
}

// range holds the characters [from, to).
template <typename Char>
int SECEditBlockBuffer::FindInPiece(const Char* range, int from, int to, bool forward, const EditFindRequest& request)
{
    const int length = request.pattern.GetLength();
    // A forward, case-exact search that is not limited to whole words uses the standard find.
    if (forward && request.matchCase && !request.wholeWord) {
        if constexpr (sizeof(Char) == 1) {
            const std::wstring_view wide = request.pattern.view();
            if (std::any_of(wide.begin(), wide.end(), [](wchar_t ch) { return static_cast<unsigned>(ch) > 0xFF; }))
                return -1; // the text holds no such character
            // Every pattern character fits in a byte here, so it is narrowed to match the stored
            // bytes.
            std::string pattern(wide.size(), '\0');
            std::transform(wide.begin(), wide.end(), pattern.begin(), [](wchar_t ch) { return static_cast<char>(ch); });
            const std::string_view text(reinterpret_cast<const char*>(range), to - from);
            const size_t hit = text.find(pattern);
            return hit == std::string_view::npos ? -1 : from + static_cast<int>(hit);
        } else {
            const std::wstring_view text(range, to - from);
            const size_t hit = text.find(request.pattern.view());
            return hit == std::wstring_view::npos ? -1 : from + static_cast<int>(hit);
        }
    }
    if (forward) {
        // Other searches test each start whose match would end by to: forward from from, or
        // backward from to - length.
        for (int p = from; p <= to - length; ++p)
            if (MatchAt(range + (p - from), p, request))
                return p;
    } else {
        for (int p = to - length; p >= from; --p)
            if (MatchAt(range + (p - from), p, request))
                return p;
    }
    return -1;
}

template <typename Each>
void SECEditBlockBuffer::SearchRegexWindows(IEditRegexSearch& search, int from, bool pastEmptyMatch, int last, bool all, EditMatchGroups* groups,
                                            Each each, const std::function<bool()>& keepGoing)
{
    const int textLength = GetTextLength();
    // m_regexChunk wins when positive. Otherwise the size comes from ChosenLimit for that name, or
    // RegexChunk when it gives no value.
    const int window = m_regexChunk > 0
        ? m_regexChunk
        : static_cast<int>(ChosenLimit("FORMULON_REPLACE_ALL_BLOCK", 1 << 18).value_or(RegexChunk));
    const int context = std::max(search.ContextBefore(), 0);
    std::vector<EditMatch> found;
    EditMatchGroups foundGroups;
    // A window as long as window, or longer while a match at its start needs to see further.
    int length = window;
    // at is where this window's search begins; stands and emptyMatchEnded carry where the global
    // search has reached, so \G holds across windows.
    int stands = std::clamp(from, 0, textLength); // where the search of the whole text stands (\G)
    bool emptyMatchEnded = pastEmptyMatch;        // ...and whether an empty match ended there
    for (int at = stands; at <= last;) {
        // Up to ContextBefore characters before at are included so that lookbehind can see them.
        const int begin = std::max(at - context, 0);
        int end = at + std::min(length, textLength - at);
        if (end < textLength && At(end - 1) == L'\r' && At(end) == L'\n')
            ++end; // never between the two characters of one line break
        // goesOn tells the engine that text continues past this window.
        const bool goesOn = end < textLength;
        found.clear();
        foundGroups.spans.clear();
        // The engine gives its resume point relative to the window's begin; matches and group
        // starts are moved to text offsets below, except unset groups (start < 0).
        const int resume = begin
            + search.Search(Contiguous(begin, end), end - begin, at - begin, all, goesOn,
                            at != stands      ? EditSearchStands::BeforeFrom
                                : emptyMatchEnded ? EditSearchStands::AfterEmptyMatch
                                                  : EditSearchStands::AtFrom,
                            found, groups ? &foundGroups : nullptr);
        for (EditMatch& match : found)
            match.offset += begin;
        if (!found.empty()) { // the search stands at the last match's end
            stands = found.back().offset + found.back().length;
            emptyMatchEnded = found.back().length == 0;
        }
        for (auto& [start, spanLength] : foundGroups.spans)
            if (start >= 0)
                start += begin;
        if (search.GaveUp()) {
            // Where the engine gave up is kept for the caller, which resets it to -1 before
            // searching.
            m_regexGaveUpAt = resume;
            break;
        }
        // A search that paused before the end goes on after keepGoing, the last window's too.
        if (!each(found, foundGroups) || (!goesOn && resume >= end) || (keepGoing && !keepGoing()))
            break;
        if (resume > at) {
            at = resume;
            length = window;
        } else {
            // A window that made no progress doubles and grows by one. With window 1000 and text
            // 10000: 2001, 4001, 8001, then 10001, which reaches the end.
            length = std::min(length, textLength / 2) * 2 + 1; // reaches the text's end at last
        }
    }
    // Searches may widen large pieces; a big scratch is freed here rather than kept.
    ReleaseWidened();
}

void SECEditBlockBuffer::ReleaseWidened()
{
    // Scratch up to 65536 characters is kept for reuse; larger is freed.
    if (m_widened.capacity() > KeptWidenedPiece)
        m_widened = {};
}

int SECEditBlockBuffer::FindRegex(int from, const EditFindRequest& request, int& matchLength, const std::function<bool()>& keepGoing)
{
    const EditRegexFactory& factory = RegexFactory();
    // A new engine for every search; no factory or a pattern that will not compile gives -1.
    std::unique_ptr<IEditRegexSearch> search = factory ? factory() : nullptr;
    if (!search || !search->Compile(request.pattern, request.matchCase))
        return -1;
    bool stopped = false;
    std::function<bool()> goOn;
    if (keepGoing)
        goOn = [&] { return !(stopped = !keepGoing()); };
    // The first match that starts in [begin, limit): the first match in order ends the search.
    auto firstIn = [&](int begin, bool pastEmptyMatch, int limit) {
        int hit = -1;
        // Takes the first match of the first window that found any, and only if it starts before
        // limit; matchLength is written only on a hit.
        SearchRegexWindows(*search, begin, pastEmptyMatch, limit - 1, false, nullptr, [&](const std::vector<EditMatch>& found, const EditMatchGroups&) {
            if (found.empty())
                return true;
            if (found.front().offset < limit) {
                hit = found.front().offset;
                matchLength = found.front().length;
            }
            return false;
        }, goOn);
        return hit;
    };
    const int textLength = GetTextLength();
    const int hit = from <= textLength ? firstIn(from, request.pastEmptyMatch, textLength + 1) : -1;
    const bool ended = hit >= 0 || m_regexGaveUpAt >= 0 || stopped;
    // Round to where this search began, the empty match it went on after included.
    const int wrapEnd = std::min(from + (request.pastEmptyMatch ? 1 : 0), textLength + 1);
    return ended || !request.wrap || wrapEnd == 0 ? hit : firstIn(0, false, wrapEnd);
}

std::vector<EditMatch> SECEditBlockBuffer::FindAll(int from, int to, const EditFindRequest& request,
                                                   const std::function<bool()>& keepGoing, EditMatchGroups* groups)
{
    m_regexGaveUpAt = -1;
    std::vector<EditMatch> matches;
    from = std::max(from, 0);
    to = std::min(to, GetTextLength());
    // An empty range can still hold an empty regex match; plain text cannot.
    if (request.pattern.IsEmpty() || from > to || (from == to && !request.regularExpression))
        return matches;
    if (!request.regularExpression) {
        auto more = [&](int next) { return next < to && (!keepGoing || keepGoing()); };
        // Piece by piece; a match may start in one piece and end in the next.
        const int length = request.pattern.GetLength();
        for (int piece = from, next = from; piece < to; piece += RegexChunk) {
            const int pieceEnd = std::min(to, piece + RegexChunk);
            // Each piece is searched length - 1 past its end, so a match crossing the end is
            // found. Only matches starting inside the piece are kept, without overlaps.
            const int searchEnd = std::min(to, pieceEnd + length - 1);
            // RegexChunk 1000 and length 4: a match at 998 is kept and next becomes 1002, so the
            // next piece does not find an overlapping one.
            for (int p = next; (p = FindInRange(p, searchEnd, true, request)) >= 0 && p < pieceEnd; p += length) {
                matches.push_back({ p, length });
                next = p + length;
            }
            next = std::max(next, pieceEnd);
            // Room for as many matches as the first piece promises (up to some millions): the array
            // doubling in one go, late in a long text, would write megabytes between two looks at
            // the windows.
            if (piece == from)
                matches.reserve(std::min(matches.size() * (static_cast<size_t>(to - from) / RegexChunk + 1), ReservedMatches));
            if (!more(pieceEnd))
                break;
        }
        return matches;
    }
    const EditRegexFactory& factory = RegexFactory();
    std::unique_ptr<IEditRegexSearch> search = factory ? factory() : nullptr;
    if (!search || !search->Compile(request.pattern, request.matchCase))
        return matches;
    if (groups)
        groups->spans.clear();
    // One global search from `from` over the whole text; the matches lying wholly inside the range are kept.
    SearchRegexWindows(*search, from, request.pastEmptyMatch, to, true, groups, [&](const std::vector<EditMatch>& found, const EditMatchGroups& foundGroups) {
        if (groups)
            groups->perMatch = foundGroups.perMatch;
        for (size_t i = 0; i < found.size(); ++i) {
            const EditMatch& match = found[i];
            // A match starting past the range ends the whole search.
            if (match.offset > to)
                return false;
            if (match.offset < from || match.length < 0 || match.offset + match.length > to)
                continue;
            matches.push_back(match);
            if (groups) {
                // Each kept match's group spans are appended in match order.
                const auto spans = foundGroups.Of(i);
                groups->spans.insert(groups->spans.end(), spans.begin(), spans.end());
            }
        }
        return true;
    }, keepGoing);
    return matches;
}

int SECEditBlockBuffer::Find(int startLine, int startCol, int& line, int& column, const EditFindRequest& request,
                             int stopLine, int stopCol, bool* empty, const std::function<bool()>& keepGoing)
{
    m_regexGaveUpAt = -1;
    const int start = LineColToOffset(startLine, startCol);
    if (start < 0 || request.pattern.IsEmpty())
        return 0;
    // With no stop given, stop equals start, so a wrapping search covers the whole text and comes
    // back to start.
    int stop = start;
    if (stopLine != -1 || stopCol != -1) {
        stop = LineColToOffset(stopLine, stopCol);
        if (stop < 0)
            stop = start;
    }

    int hit = -1;
    int matchLength = request.pattern.GetLength();
    const int length = matchLength;
    if (request.regularExpression) {
        hit = FindRegex(start, request, matchLength, keepGoing);
    } else if (request.forward) {
        if (start < stop) {
            hit = FindInRange(start, stop, true, request);
        } else {
            hit = FindInRange(start, GetTextLength(), true, request);
            if (hit < 0 && request.wrap)
                hit = FindInRange(0, stop + length - 1, true, request);
        }
    } else {
        if (start > stop) {
            hit = FindInRange(stop, start, false, request);
        } else {
            hit = FindInRange(0, start, false, request);
            if (hit < 0 && request.wrap)
                hit = FindInRange(stop - length + 1, GetTextLength(), false, request);
        }
    }
    if (hit < 0 || !OffsetToLineCol(hit, line, column))
        return 0;
    if (empty)
        *empty = matchLength == 0;
    // A found empty match reports length 1 and sets *empty; 0 means nothing was found.
    return std::max(matchLength, 1);
}

BOOL SECEditBlockBuffer::Save(std::string& bytes, BOOL unicode)
{
    const int textLength = GetTextLength();
    // Appends to bytes without clearing it; unicode output first gets two fixed bytes, then UTF-16
    // little-endian text.
    if (unicode)
        bytes.append("\xFF\xFE", 2);
    // Reads WritePiece characters at a time, so narrow text is widened only one piece at a time.
    for (int offset = 0; offset < textLength; offset += WritePiece) {
        const int count = std::min(WritePiece, textLength - offset);
        const std::wstring_view piece(Contiguous(offset, offset + count), count);
        bytes += unicode ? WideToUtf16Le(piece) : EncodeUtf8KeepingStrayBytes(piece);
    }
    return TRUE;
}
