/*
 * Measures how wide a line's text is laid out in a DC's font. SECEditLineMeasure holds the
 * advances of U+0000..U+00FF. When printable ASCII shares one width, Advance counts runs of it by
 * multiplication. SECEditLineWidths serves lines of KeptFrom characters and more. Follow checks
 * that the cached widths still match the edit, line, measure and text version, and KeepNext
 * extends them one Step at a time. Width and Fit start from the nearest kept width, so each scans
 * less than one Step.
 */
#include "editor/EditLineMeasure.h"

#include <algorithm>
#include <climits>

namespace {

// The characters the common width is looked for among: printable ASCII. (The rest of Latin-1
// holds controls, drawn as boxes, and the soft hyphen, drawn as nothing.)
constexpr bool IsPrintableAscii(wchar_t ch)
{
    // Unsigned wrap lets one compare test 0x20..0x7E: 0x1F wraps to a huge value and 0x7F gives
    // 0x5F, and both are rejected.
    return static_cast<unsigned>(ch) - 0x20u < 0x5Fu;
}

// The length of the leading run of text[0, length) that holds printable ASCII only. Checked a
// block at a time without an early exit, which the compiler turns into vector code.
int PrintableAsciiRun(const wchar_t* text, int length)
{
    constexpr int Block = 64;
    int i = 0;
    for (; i + Block <= length; i += Block) {
        bool other = false;
        for (int j = 0; j < Block; ++j)
            other |= !IsPrintableAscii(text[i + j]);
        if (other)
            break;
    }
    // Finds the exact end within a failing block or the tail: with length 100 and a tab at 70, the
    // first block passes, i is 64, and this loop stops at 70.
    while (i < length && IsPrintableAscii(text[i]))
        ++i;
    return i;
}

int ClampToInt(long long x)
{
    return static_cast<int>(std::min<long long>(x, INT_MAX));
}

} // namespace

// ---- SECEditLineMeasure --------------------------------------------------------------------

SECEditLineMeasure::SECEditLineMeasure(CDC& dc, int tabWidth)
    : m_dc(&dc)
    , m_font(::GetCurrentObject(dc, OBJ_FONT))
{
    TEXTMETRICW metrics {};
    dc.GetTextMetrics(&metrics);
    m_tabWidth = tabWidth > 0 ? tabWidth : std::max<int>(8 * metrics.tmAveCharWidth, 1);
    for (int ch = 0; ch < 256; ++ch) {
        const wchar_t c = static_cast<wchar_t>(ch);
        SIZE size {};
        ::GetTextExtentPoint32W(dc, &c, 1, &size);
        m_widths[ch] = size.cx;
    }
    // A common width exists only when U+0021..U+007E all match the space's width and that width is
    // positive; 0 turns off the run shortcut in Advance.
    const bool common = std::all_of(m_widths.begin() + 0x21, m_widths.begin() + 0x7F, [&](int width) { return width == m_widths[0x20]; });
    m_commonWidth = common && m_widths[0x20] > 0 ? m_widths[0x20] : 0;
}

long long SECEditLineMeasure::After(long long x, wchar_t ch) const
{
    // Tab stops count from the line's start. With a tab width of 32, x 40 gives 64, and x 64 gives
    // 96, a full stop further.
    if (ch == L'\t')
        return (x / m_tabWidth + 1) * m_tabWidth;
    if (static_cast<unsigned>(ch) < 256)
        return x + m_widths[ch];
    // Characters above U+00FF are measured through m_dc each time, so that DC must still exist and
    // hold the same font.
    SIZE size {};
    ::GetTextExtentPoint32W(*m_dc, &ch, 1, &size);
    return x + size.cx;
}

int SECEditLineMeasure::Width(const wchar_t* text, int count) const
{
    long long x = 0;
    Advance(text, count, LLONG_MAX, x);
    return ClampToInt(x);
}

int SECEditLineMeasure::Fit(const wchar_t* text, int length, int width, int& fitWidth) const
{
    long long x = 0;
    const int fit = Advance(text, length, width, x);
    fitWidth = ClampToInt(x);
    return fit;
}

int SECEditLineMeasure::Advance(const wchar_t* text, int length, long long limit, long long& x) const
{
    int i = 0;
    while (x <= limit && i < length) {
        if (m_commonWidth > 0) {
            // One more character than room is scanned, so that a longer run shows itself. Width 8,
            // x 0 and limit 100 give room 12, and a run of 13 stops at 12 with x 96.
            const long long room = (limit - x) / m_commonWidth;
            // Scanned no further than the limit reaches.
            const int run = PrintableAsciiRun(text + i, static_cast<int>(std::min<long long>(length - i, room + 1)));
            if (run > room) {
                i += static_cast<int>(room);
                x += room * m_commonWidth;
                break;
            }
            i += run;
            x += static_cast<long long>(run) * m_commonWidth;
            if (i == length)
                break;
        }
        // The run ended at another character, or there is no common width: that character is
        // measured alone and taken only if it ends within limit.
        const long long next = After(x, text[i]);
        if (next > limit)
            break;
        x = next;
        ++i;
    }
    return i;
}

// ---- SECEditLineWidths ---------------------------------------------------------------------

void SECEditLineWidths::Follow(const SECEdit& edit, const SECEditLineMeasure& measure, int line)
{
    const SECEdit::TextChange& change = edit.GetLastTextChange();
    bool kept = &edit == m_edit && line == m_line && m_measure && *m_measure == measure;
    if (kept && change.version != m_version) {
        // One change since: what lies before it stays.
        kept = change.version == m_version + 1 && !(change.start.m_nLine < line && change.linesMoved);
        // A change on this line keeps the widths at or before its column: column 40000 with Step
        // 16384 keeps m_kept[0..2], up to character 32768.
        if (kept && change.start.m_nLine == line)
            m_kept.resize(std::min<size_t>(m_kept.size(), change.start.m_nCol / Step + 1));
    }
    if (!kept) {
        m_edit = &edit;
        m_line = line;
        m_measure = std::make_unique<SECEditLineMeasure>(measure);
        m_kept.assign(1, 0);
    }
    m_version = change.version;
}

template <typename Use>
auto SECEditLineWidths::WithPiece(SECEdit& edit, int line, int from, int to, Use use)
{
    const wchar_t* text = nullptr;
    if (to <= from || edit.GetLinePointer(text, line, from, line, to) != to - from || !text)
        return use(static_cast<const wchar_t*>(L""), 0);
    return use(text, to - from);
}

void SECEditLineWidths::KeepNext(SECEdit& edit, const SECEditLineMeasure& measure, int line)
{
    long long x = m_kept.back();
    const int from = static_cast<int>(m_kept.size() - 1) * Step;
    WithPiece(edit, line, from, from + Step, [&](const wchar_t* text, int count) { return measure.Advance(text, count, LLONG_MAX, x); });
    m_kept.push_back(x);
}

int SECEditLineWidths::Width(SECEdit& edit, const SECEditLineMeasure& measure, int line, int length, int count)
{
    count = std::clamp(count, 0, length);
    if (length < KeptFrom)
        return WithPiece(edit, line, 0, count, [&](const wchar_t* text, int n) { return measure.Width(text, n); });
    Follow(edit, measure, line);
    const size_t k = static_cast<size_t>(count / Step);
    // Widths are added up to index count / Step, which never passes the line because count is at
    // most length. The scan after that covers fewer than Step characters.
    while (m_kept.size() <= k)
        KeepNext(edit, measure, line);
    long long x = m_kept[k];
    const int from = static_cast<int>(k) * Step;
    WithPiece(edit, line, from, count, [&](const wchar_t* text, int n) { return measure.Advance(text, n, LLONG_MAX, x); });
    return ClampToInt(x);
}

int SECEditLineWidths::Fit(SECEdit& edit, const SECEditLineMeasure& measure, int line, int length, int width, int& fitWidth)
{
    if (length < KeptFrom || width < 0)
        return WithPiece(edit, line, 0, std::min(length, KeptFrom), [&](const wchar_t* text, int n) { return measure.Fit(text, n, width, fitWidth); });
    Follow(edit, measure, line);
    // Widths are added while the last one is within width and the next Step lies wholly inside the
    // line.
    while (m_kept.back() <= width && m_kept.size() * Step <= static_cast<size_t>(length))
        KeepNext(edit, measure, line);
    // upper_bound finds the first kept width beyond width, so k is the last one within it, and k
    // is at least 0 because m_kept[0] is 0. Kept {0, 131072, 262144} and width 200000 give k 1,
    // scanning from 16384.
    const size_t k = static_cast<size_t>(std::upper_bound(m_kept.begin(), m_kept.end(), static_cast<long long>(width)) - m_kept.begin()) - 1;
    long long x = m_kept[k];
    // The width at the next kept place, when there is one, lies beyond: the fit ends before it.
    const int from = static_cast<int>(k) * Step;
    const int fit = from + WithPiece(edit, line, from, std::min(length, from + Step), [&](const wchar_t* text, int n) { return measure.Advance(text, n, width, x); });
    fitWidth = ClampToInt(x);
    return fit;
}
