#pragma once
// What ends a line in this program's texts: a CR LF, an LF, or a CR alone, and nothing else. Form
// feed, VT, NEL, U+2028 and U+2029 are characters within their line. The editor's lines (drawing,
// caret, selection, copy), its search's ^ and $, and a script's line numbers all count lines by
// this rule. A CR LF is one line break: no place of a line falls between its CR and its LF.

#include <cstddef>
#include <string_view>

namespace linebreak {

// The line break the program writes: Enter, a long line broken, a column block's rows.
inline constexpr std::wstring_view Written = L"\r\n";

constexpr bool IsBreakChar(wchar_t ch)
{
    return ch == L'\r' || ch == L'\n';
}

// Whether a line break begins at a character ch that comes after before: a CR, or an LF that does
// not end a CR LF.
constexpr bool Begins(wchar_t ch, wchar_t before)
{
    return ch == L'\r' || (ch == L'\n' && before != L'\r');
}

// Whether the place between the characters before and after lies inside a CR LF.
constexpr bool Inside(wchar_t before, wchar_t after)
{
    return before == L'\r' && after == L'\n';
}

// The length of the line break that begins at text[at]: 2 for a CR LF, 1 for an LF or a lone CR,
// 0 where none begins.
constexpr size_t LengthAt(std::wstring_view text, size_t at)
{
    if (at >= text.size() || !IsBreakChar(text[at]))
        return 0;
    return text[at] == L'\r' && at + 1 < text.size() && text[at + 1] == L'\n' ? 2 : 1;
}

// How many line breaks begin in text[0, length), the character before it being before (0 at a
// text's start). A CR at the end counts: the text after it decides whether an LF completes it.
template <typename Char>
int Count(const Char* text, size_t length, wchar_t before)
{
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto ch = static_cast<wchar_t>(text[i]);
        count += Begins(ch, before);
        before = ch;
    }
    return count;
}

// Calls each(line, broken) for the lines of text in order, each without its line break, broken
// telling whether a line break ends it (the last line's does not: a text that ends with a line
// break ends with an empty line).
template <typename Each>
void ForEachLine(std::wstring_view text, Each each)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const size_t length = LengthAt(text, i)) {
            each(text.substr(start, i - start), true);
            i += length - 1;
            start = i + 1;
        }
    }
    each(text.substr(start), false);
}

} // namespace linebreak
