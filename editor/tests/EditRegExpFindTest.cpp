// Regular expressions in the editor's Find Next, Replace, Replace All and Mark All, each checked
// against what a script's RegExp object (Global, Multiline) gives on the same line: the search sees
// each line whole whatever the caret's place or the line's length, and a line break of any kind
// (CR LF, LF, a lone CR) is one unit that no match enters and no replacement is written into.

#include "EditViewFixture.h"

#include "editor/EditRegExp.h"
#include "editor/EditRegExpSearch.h"
#include "platform/script/RegExpObject.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

using namespace edittest;

namespace {

using EditRegExpFind = EditViewTest;

// A script's RegExp object, global and multi-line.
class ScriptRegExp {
public:
    ScriptRegExp(const std::wstring& pattern, bool ignoreCase)
    {
        SECEditRegExp registers; // the script classes are registered by the first one made
        registers.Initialize();
        m_regExp.CreateDispatch(L"VBScript.RegExp");
        m_regExp.SetProperty(DISPID_REGEXP_PATTERN, VT_BSTR, pattern.c_str());
        m_regExp.SetProperty(DISPID_REGEXP_IGNORECASE, VT_BOOL, ignoreCase ? TRUE : FALSE);
        m_regExp.SetProperty(DISPID_REGEXP_MULTILINE, VT_BOOL, TRUE);
    }

    // Every match in text as (FirstIndex, Length), from Execute.
    std::vector<std::pair<int, int>> Matches(const std::wstring& text)
    {
        m_regExp.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, TRUE);
        LPDISPATCH collection = nullptr;
        static const BYTE text_[] = VTS_BSTR;
        m_regExp.InvokeHelper(DISPID_REGEXP_EXECUTE, DISPATCH_METHOD, VT_DISPATCH, &collection, text_, text.c_str());
        COleDispatchDriver matches(collection);
        LONG count = 0;
        matches.GetProperty(DISPID_MATCHES_COUNT, VT_I4, &count);
        std::vector<std::pair<int, int>> found;
        for (LONG i = 0; i < count; ++i) {
            LPDISPATCH item = nullptr;
            static const BYTE index[] = VTS_I4;
            matches.InvokeHelper(DISPID_MATCHES_ITEM, DISPATCH_PROPERTYGET, VT_DISPATCH, &item, index, i);
            COleDispatchDriver match(item);
            LONG first = 0, length = 0;
            match.GetProperty(DISPID_MATCH_FIRSTINDEX, VT_I4, &first);
            match.GetProperty(DISPID_MATCH_LENGTH, VT_I4, &length);
            found.emplace_back(first, length);
        }
        return found;
    }

    // Replace of the first match, or of every match when all.
    std::wstring Replace(const std::wstring& text, const std::wstring& replacement, bool all)
    {
        m_regExp.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, all ? TRUE : FALSE);
        CString result;
        static const BYTE params[] = VTS_BSTR VTS_BSTR;
        m_regExp.InvokeHelper(DISPID_REGEXP_REPLACE, DISPATCH_METHOD, VT_BSTR, &result, params, text.c_str(), replacement.c_str());
        return result.GetString();
    }

private:
    COleDispatchDriver m_regExp;
};

// A line of the text between line breaks of any kind (CR LF, LF, a lone CR), the break after it,
// and where it starts in the editor: on the line of the LFs before it, after a lone CR in mid-line.
struct TextLine {
    std::wstring text;
    std::wstring lineBreak;
    int offset = 0;
    SECEditLineCol place;
};

std::vector<TextLine> TextLines(const std::wstring& text)
{
    std::vector<TextLine> lines;
    SECEditLineCol place;
    for (size_t start = 0;;) {
        const size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
        TextLine line { text.substr(start, end - start), {}, static_cast<int>(start), place };
        if (end == text.size()) {
            lines.push_back(line);
            return lines;
        }
        line.lineBreak = text.compare(end, 2, L"\r\n") == 0 ? L"\r\n" : text.substr(end, 1);
        lines.push_back(line);
        start = end + line.lineBreak.size();
        place = line.lineBreak.back() == L'\n' ? SECEditLineCol(place.m_nLine + 1, 0)
                                               : SECEditLineCol(place.m_nLine, place.m_nCol + static_cast<int>(start - line.offset));
    }
}

struct Case {
    std::wstring pattern;
    bool ignoreCase;
    std::wstring replacement;
    std::wstring text;
    SECEditLineCol caret;
};

// What the commands should give: every line searched and replaced by the script's RegExp alone.
struct Expected {
    int count = 0;
    std::wstring replacedAll;
    std::set<int> markedLines;
    std::optional<SECEditLineCol> foundNext;   // from the caret, wrapping round
    std::optional<std::wstring> replacedFirst; // Replace of that match, when it is its line's first and not empty
};

Expected Expect(const Case& c)
{
    ScriptRegExp script(c.pattern, c.ignoreCase);
    Expected expected;
    std::vector<std::pair<SECEditLineCol, size_t>> all; // each match's place, and its line's index
    const std::vector<TextLine> lines = TextLines(c.text);
    std::vector<std::vector<std::pair<int, int>>> matches;
    for (const TextLine& line : lines) {
        matches.push_back(script.Matches(line.text));
        expected.count += static_cast<int>(matches.back().size());
        expected.replacedAll += script.Replace(line.text, c.replacement, true) + line.lineBreak;
        for (const auto& [first, length] : matches.back()) {
            expected.markedLines.insert(line.place.m_nLine);
            all.emplace_back(SECEditLineCol(line.place.m_nLine, line.place.m_nCol + first), &line - lines.data());
        }
    }
    const auto next = std::find_if(all.begin(), all.end(), [&](const auto& m) { return !(m.first < c.caret); });
    const auto found = next != all.end() ? next : all.begin();
    if (found == all.end())
        return expected;
    expected.foundNext = found->first;
    const TextLine& line = lines[found->second];
    const std::pair<int, int> first = matches[found->second].front();
    if (line.place.m_nCol + first.first == found->first.m_nCol && first.second > 0) {
        std::wstring text = c.text;
        text.replace(line.offset, line.text.size(), script.Replace(line.text, c.replacement, false));
        expected.replacedFirst = text;
    }
    return expected;
}

TEST_F(EditRegExpFind, FindReplaceAndMarkAllSeeEachLineAsAScriptsRegExpDoes)
{
    SECEditRegExpSearch::Install();
    // The search takes the text in pieces this long: a line longer than one, and lines that fill
    // several, stay small.
    const int piece = 64;
    std::wstring numbered;
    for (int i = 0; i < 40; ++i)
        numbered += L"line " + std::to_wstring(i) + L"\r\n";
    const Case cases[] = {
        // What lies before the caret is the line's, not the start of a text.
        { L"^a", false, L"X", L"xa xa\r\nya", { 0, 1 } },
        { L"\\ba", false, L"X", L"xa ab\r\nab", { 0, 1 } },
        { L"(?<=x)a", false, L"[$&]", L"xa ya xa", { 0, 1 } },
        { L"\\Bo", false, L"0", L"foo", { 0, 0 } },
        { L"b+", false, L"X", L"abbc abd\r\ncd", { 1, 1 } }, // Find Next wraps round
        // Replacements that look beyond the match, with the groups the search found.
        { L"b(?=c)", false, L"X", L"abcbd", { 0, 0 } },
        { L"\\.(?=c)", false, L"!", L"a.b.c", { 0, 0 } },
        { L"(a)(?=b)", true, L"[$1]", L"xAbcABd", { 0, 0 } },
        { L"(\\w+)@(\\w+)", false, L"$2 at $1 ($&) $$ [$`|$']", L"mail bob@host now\r\nand amy@home", { 0, 0 } },
        // Line breaks of every kind are one unit.
        { L"$", false, L";", L"aa\r\nbb", { 0, 0 } },
        { L"$", false, L";", L"aa\nbb\n", { 0, 0 } },
        { L"^", false, L"> ", L"a\r\nb\r\n", { 0, 0 } },
        { L"b$", false, L"B", L"ab\rab\rcd", { 0, 0 } },
        { L"ab", false, L"a", L"ab\rab\rab\r", { 0, 0 } },
        { L"ab", false, L"a", L"ab\r" + std::wstring(1000, L'x') + L"ab", { 0, 0 } },
        // Characters beyond one UTF-16 unit.
        { L"\U0001F600(?=c)", false, L"X", L"a\U0001F600b\U0001F600c", { 0, 0 } },
        { L"(.)\U0001F600", false, L"<$1>", L"x\U0001F600y\U0001F600", { 0, 1 } },
        // At the edge of a piece of the text that the search takes at once.
        { L"b+", false, L"X", std::wstring(piece - 1, L'a') + L"bb" + std::wstring(100, L'a'), { 0, 0 } },
        { L"^a", false, L"", std::wstring(piece + 10, L'a'), { 0, 0 } },
        { L"ab", false, L"X", std::wstring(piece, L'a') + L"b", { 0, 5 } },
        { L"\\d$", false, L"#", numbered, { 30, 0 } },
        { L"^\\w", false, L"[$&]", numbered, { 30, 1 } },
    };
    auto& state = GetFindState();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " on " << c.text.substr(0, 40) << " (" << c.text.size() << ")");
        const Expected expected = Expect(c);
        auto start = [&] {
            {
                SECEdit::InsertionKeptWhole asLoaded(m_edit); // long lines stay whole
                SetText(c.text.c_str());
            }
            static_cast<SECEditBlockBuffer*>(m_edit.GetBuffer())->SetRegexChunk(piece);
            C().SetCaretPosition(c.caret.m_nLine, c.caret.m_nCol, FALSE);
            m_messages.texts.clear();
            state = {};
            state.strFind = c.pattern.c_str();
            state.strReplace = c.replacement.c_str();
            state.bRegExp = TRUE;
            state.bMatchCase = !c.ignoreCase;
            state.bSearchDown = TRUE;
        };

        start();
        EXPECT_EQ(C().FindNext(state) != FALSE, expected.foundNext.has_value()) << "Find Next";
        if (expected.foundNext) {
            EXPECT_EQ(C().GetSelectionObject().GetFirst(), *expected.foundNext) << "Find Next";
        }

        if (expected.replacedFirst) {
            start();
            C().Replace(state);
            C().Replace(state);
            EXPECT_EQ(Text(), *expected.replacedFirst) << "Replace";
        }

        start();
        EXPECT_EQ(C().ReplaceAll(state), expected.count) << "Replace All";
        EXPECT_EQ(Text(), expected.replacedAll) << "Replace All";

        start();
        EXPECT_EQ(C().MarkAll(state), static_cast<int>(expected.markedLines.size())) << "Mark All";
        std::set<int> marked;
        for (int line = 0; line < m_edit.GetLineCount(); ++line)
            if (m_edit.GetLineFlag(line, SECEditController::BookmarkFlag)) {
                marked.insert(line);
            }
        EXPECT_EQ(marked, expected.markedLines) << "Mark All";
    }
}

// A text saved after a Replace All holds the replacements and every other byte as loaded, lone CRs
// and CR LF breaks alike.
TEST_F(EditRegExpFind, ReplaceAllAfterLoneCarriageReturnsSavesEveryByte)
{
    const std::string loaded = "ab\rab\rab\r";
    const std::string path = ::testing::TempDir() + "fln-lone-cr.vbs";
    std::ofstream(path, std::ios::binary) << loaded;
    ASSERT_TRUE(m_edit.LoadFile(CString(path.c_str())));
    auto& state = GetFindState();
    state = {};
    state.strFind = L"ab";
    state.strReplace = L"a";
    EXPECT_EQ(C().ReplaceAll(state), 3);
    ASSERT_TRUE(m_edit.SaveFile(CString(path.c_str())));
    std::ifstream saved(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "a\ra\ra\r");
    ASSERT_FALSE(m_messages.texts.empty());
    EXPECT_EQ(m_messages.texts.back(), L"The document has been searched and 3 replacements were made.");
    std::remove(path.c_str());
}

// A replacement the model refuses to write ends the run: the text stays as it was, nothing is
// counted, and the message says why.
TEST_F(EditRegExpFind, AWriteThatFailsEndsReplaceAllWithTheTextAsItWas)
{
    SetText(L"a b a b\r\nb a");
    auto& state = GetFindState();
    state = {};
    state.strFind = L"a";
    state.strReplace = L"xyz";
    m_edit.refuseNextInsert = true;
    EXPECT_EQ(C().ReplaceAll(state), 0);
    EXPECT_EQ(Text(), L"a b a b\r\nb a");
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], L"Cannot replace text. The editor refused to write a replacement, so the text has been left as it was.");
}

} // namespace
