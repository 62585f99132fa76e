#pragma once
// Script text as lines, for the source line an error report shows.

#include <string>
#include <string_view>
#include <vector>

namespace script {

// The lines of a text, split at its line breaks (platform/base/LineBreaks.h: CR LF, LF or a lone CR),
// as the editor shows them, so that a line number an error report gives is the editor's.
std::vector<std::wstring> SplitSourceLines(std::wstring_view text);

// The line of lines (a text as SplitSourceLines splits it) that holds the line an interpreter whose
// lines also end at U+2028 and U+2029, as JavaScript's do, numbers line (both from 0);
// lines.size() for a line past the text.
size_t SourceLineOfJavaScriptLine(const std::vector<std::wstring>& lines, size_t line);

} // namespace script
