/*
 * Splits script text into editor lines. It also maps a line number from an interpreter that breaks
 * lines at U+2028 and U+2029 back to the editor line that holds it.
 */
#include "platform/script/SourceLines.h"

#include "platform/base/LineBreaks.h"

#include <algorithm>

namespace script {

std::vector<std::wstring> SplitSourceLines(std::wstring_view text)
{
    std::vector<std::wstring> lines;
    linebreak::ForEachLine(text, [&lines](std::wstring_view line, bool) { lines.emplace_back(line); });
    return lines;
}

size_t SourceLineOfJavaScriptLine(const std::vector<std::wstring>& lines, size_t line)
{
    size_t first = 0; // the interpreter's number of the line's first part
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t parts = 1 + std::count_if(lines[i].begin(), lines[i].end(), [](wchar_t ch) { return ch == 0x2028 || ch == 0x2029; });
        if (line < first + parts)
            return i;
        first += parts;
    }
    return lines.size();
}

} // namespace script
