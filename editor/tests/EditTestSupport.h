#pragma once
// Helpers shared by the editor's tests: a temporary folder, captured message boxes, raw file
// bytes and a small language with keywords, operators, a string and two comment kinds.

#include "editor/Edit.h"
#include "editor/LangConfig.h"
#include "platform/base/MessageBox.h"
#include "platform/base/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Positions print as (line, column), ranges as two of them.
inline void PrintTo(const SECEditLineCol& p, std::ostream* os) { *os << "(" << p.m_nLine << ", " << p.m_nCol << ")"; }
inline void PrintTo(const SECEditLineColPair& range, std::ostream* os)
{
    PrintTo(range.m_start, os);
    *os << "-";
    PrintTo(range.m_end, os);
}

namespace edittest {

// The whole text of an edit.
inline std::wstring AllText(SECEdit& edit)
{
    CString text;
    edit.GetAllText(text);
    return text.GetString();
}

// Whether a text is the one expected; else where it first parts from it, by line and column, with
// the start of the two lines there. A long text's failure says that much, rather than printing both
// texts and comparing them line by line (which takes memory by the square of the lines).
inline testing::AssertionResult SameText(const std::wstring& actual, const std::wstring& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    const size_t at = static_cast<size_t>(std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin()).first - actual.begin());
    const size_t lineStart = at == 0 ? 0 : actual.rfind(L'\n', at - 1) + 1; // npos + 1 is 0
    const auto lineOf = [lineStart](const std::wstring& text) {
        const std::wstring line = text.substr(lineStart, std::min<size_t>(text.find(L'\n', lineStart) - lineStart, 80));
        return CString(line.c_str()).ToUtf8();
    };
    return testing::AssertionFailure() << "the texts (" << actual.size() << " and " << expected.size() << " characters) part at line "
                                       << std::count(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(at), L'\n') << ", column "
                                       << at - lineStart << ": \"" << lineOf(actual) << "\" where \"" << lineOf(expected) << "\" was expected";
}

// The lines a text holds as the editor is to show them, each with the offset it starts at: a line
// ends at a CR LF, an LF or a CR alone, and at nothing else. Written out here apart from the
// program's rule, to check it.
struct TextLine {
    int start = 0;
    std::wstring text;
};
inline std::vector<TextLine> SplitLines(std::wstring_view text)
{
    std::vector<TextLine> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') {
            lines.back().text += text[i];
            continue;
        }
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            ++i;
        lines.push_back({ static_cast<int>(i + 1), {} });
    }
    return lines;
}

// The line and column of an offset among the text's lines.
inline SECEditLineCol PlaceOf(std::wstring_view text, int offset)
{
    const std::vector<TextLine> lines = SplitLines(text);
    int line = 0;
    while (line + 1 < static_cast<int>(lines.size()) && lines[line + 1].start <= offset)
        ++line;
    return { line, offset - lines[line].start };
}

// Whether the buffer's line index holds the text's lines: their count, starts, lengths with and
// without the line break, and texts, and each line's start and end read back from offsets.
inline testing::AssertionResult IndexIsTheLinesOf(ISECEditBuffer& buffer, std::wstring_view text)
{
    const std::vector<TextLine> lines = SplitLines(text);
    if (buffer.GetLineCount() != static_cast<int>(lines.size()))
        return testing::AssertionFailure() << buffer.GetLineCount() << " lines where " << lines.size() << " were expected";
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        const TextLine& expected = lines[line];
        const int next = line + 1 < static_cast<int>(lines.size()) ? lines[line + 1].start : static_cast<int>(text.size());
        CString read;
        int startLine = -1, startColumn = -1, endLine = -1, endColumn = -1;
        const int length = static_cast<int>(expected.text.size());
        if (buffer.LineColToOffset(line, 0) != expected.start || buffer.GetLineLength(line) != length
            || buffer.GetLineLengthWithEnd(line) != next - expected.start || !buffer.GetText(read, line, 0, line, length)
            || read.view() != expected.text || !buffer.OffsetToLineCol(expected.start, startLine, startColumn)
            || !buffer.OffsetToLineCol(expected.start + length, endLine, endColumn) || startLine != line || startColumn != 0
            || endLine != line || endColumn != length)
            return testing::AssertionFailure() << "line " << line << " is not \"" << CString(expected.text.c_str()).ToUtf8() << "\" at "
                                               << expected.start << " (" << buffer.GetLineLength(line) << " characters at "
                                               << buffer.LineColToOffset(line, 0) << ")";
    }
    return testing::AssertionSuccess();
}

// Collects the texts of message boxes shown while it lives.
class CapturedMessages {
public:
    CapturedMessages()
    {
        m_previous = SetMessageBoxHandler([this](const wchar_t* text, const wchar_t*, UINT) {
            texts.emplace_back(text);
            return IDOK;
        });
    }
    ~CapturedMessages() { SetMessageBoxHandler(std::move(m_previous)); }
    std::vector<std::wstring> texts;

private:
    MessageBoxHandler m_previous;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline CString Wide(const std::string& path)
{
    return CString(path.c_str());
}

// Groups: 4 "Keyword", 5 "Comment", 6 "String", 7 "Highlight".
inline std::unique_ptr<SECEditLangConfig> MakeTestLanguage(bool withHighlight = true)
{
    auto config = std::make_unique<SECEditLangConfig>();
    config->SetMatchCase(FALSE);
    auto addGroup = [&](const wchar_t* name) {
        SECEditColorGroup group;
        group.m_strDisplayName = name;
        return static_cast<USHORT>(config->SetColorGroup(name, group));
    };
    const USHORT keyword = addGroup(L"Keyword");
    const USHORT comment = addGroup(L"Comment");
    const USHORT string = addGroup(L"String");
    if (withHighlight)
        addGroup(L"Highlight");
    config->SetCharClass(L"=+-*/<>&()", CharClassOperator, TRUE);
    config->SetCharClass(L"=+-*/<>&()\"'{}.,:", CharClassDelimiter, TRUE);
    for (const wchar_t* word : { L"Dim", L"If", L"Then", L"End" })
        config->AddKeyword(word, keyword);
    config->RebuildLowerCaseKeywords();
    auto addTag = [&](const wchar_t* begin, const wchar_t* end, const wchar_t* escape, USHORT group, bool multiLine) {
        auto tag = std::make_unique<SECEditKeywordInfo>();
        tag->m_strBeginTag = begin;
        tag->m_strEndTag = end;
        tag->m_strEscapeChar = escape;
        tag->m_nColorGroup = group;
        tag->m_bMultiLine = multiLine;
        config->AddTag(std::move(tag));
    };
    addTag(L"\"", L"\"", L"\\", string, false);
    addTag(L"'", L"", L"", comment, false);
    addTag(L"{", L"}", L"", comment, true);
    return config;
}

} // namespace edittest
