// Regular expressions in the editor's Find Next, Replace, Replace All and Mark All, each checked
// against what a script's RegExp object (Global, Multiline) gives on the whole text: the search sees
// the text whole whatever the caret's place, the line's length or the windows it is read in, and a
// line break of any kind (CR LF, LF, a lone CR) is one unit for ^, $ and empty matches only.

#include "EditViewFixture.h"

#include "editor/EditRegExp.h"
#include "editor/EditRegExpSearch.h"
#include "platform/script/RegExpObject.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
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

// A table row: a pattern and replacement given through the Find and Replace dialogs, and a text.
// What the commands give is what the script's RegExp (Global, Multiline) finds and writes over the
// whole text, except where the editor's line breaks decide: neither ^ nor $ nor an empty match
// falls inside a CR LF, and the empty line after a last line break is a line that ^ finds; such a
// row says what the editor finds (matches) and writes (replacedAll). The histories hold a text
// that begins with the row's and one more, so that a field that showed or used anything but its
// own text would tell.
struct Case {
    std::wstring pattern;
    std::wstring replacement;
    std::wstring text;
    SECEditLineCol caret;
    bool ignoreCase = false;
    bool regExp = true;
    std::optional<std::vector<std::pair<int, int>>> matches;
    std::optional<std::wstring> replacedAll;
    // Find Next pressed from the text's start meets every match in turn, and Replace pressed
    // through the text gives what Replace All gives (a row whose replacements change no later
    // match's context).
    bool replaceThrough = false;
};

// What the commands should give.
struct Expected {
    std::vector<std::pair<int, int>> matches;  // (offset, length) in the whole text
    std::wstring replacedAll;
    std::vector<std::optional<std::wstring>> replacements; // of each match, where known
};

Expected Expect(const Case& c)
{
    ScriptRegExp script(c.pattern, c.ignoreCase);
    Expected expected;
    expected.matches = c.matches.value_or(script.Matches(c.text));
    expected.replacedAll = c.replacedAll.value_or(script.Replace(c.text, c.replacement, true));
    expected.replacements.resize(expected.matches.size());
    if (!c.matches && !c.replacedAll) {
        // Each match's replacement, marked off in a Replace All of the script's own.
        const std::wstring marked = script.Replace(c.text, L"\x01" + c.replacement + L"\x02", true);
        for (size_t i = 0, at = 0; i < expected.matches.size(); ++i) {
            const size_t open = marked.find(L'\x01', at), close = marked.find(L'\x02', open);
            expected.replacements[i] = marked.substr(open + 1, close - open - 1);
            at = close + 1;
        }
    } else if (expected.matches.size() == 1) {
        const auto [offset, length] = expected.matches.front();
        expected.replacements[0] = expected.replacedAll.substr(offset, expected.replacedAll.size() - (c.text.size() - length));
    }
    return expected;
}

class EditRegExpFindDialogs : public EditViewTest {
protected:
    void SetUp() override
    {
        EditViewTest::SetUp();
        C().m_bModalFindDialog = FALSE;
        m_preTranslate = true;
        SECEditRegExpSearch::Install();
    }
    void TearDown() override
    {
        if (Dialog())
            Press(VK_ESCAPE);
        GetFindState() = {};
        EditViewTest::TearDown();
    }
    HWND Dialog()
    {
        SECEditFindReplaceDlg* dialog = GetFindState().pDialog;
        return dialog && ::IsWindow(dialog->m_hWnd) ? dialog->m_hWnd : nullptr;
    }
    std::wstring FieldText(int id)
    {
        wchar_t text[256] {};
        ::GetWindowTextW(::GetDlgItem(Dialog(), id), text, 256);
        return text;
    }
    // The focused field emptied as a user does it (End, Shift+Home, BackSpace), then the text typed,
    // a key with no meaning of its own for each character.
    void FillField(const std::wstring& text)
    {
        Press(VK_END);
        Press(VK_HOME, Shift);
        Press(VK_BACK);
        for (const wchar_t ch : text) {
            headless->InjectKey(VK_OEM_1, true, std::wstring(1, ch));
            headless->InjectKey(VK_OEM_1, false);
        }
        Pump();
    }
    // The row's text with the caret in its place, and the options and histories the dialogs open with.
    void Start(const Case& c)
    {
        if (Dialog())
            Press(VK_ESCAPE);
        {
            SECEdit::InsertionKeptWhole asLoaded(m_edit); // long lines stay whole
            SetText(c.text.c_str());
        }
        m_edit.ClearLineFlagAll(SECEditController::BookmarkFlag);
        C().SetCaretPosition(c.caret.m_nLine, c.caret.m_nCol, FALSE);
        m_view->SetFocus();
        m_messages.texts.clear();
        auto& state = GetFindState();
        state = {};
        state.bRegExp = c.regExp;
        state.bMatchCase = !c.ignoreCase;
        state.findHistory = { CString((c.pattern + L"Q").c_str()), L"older" };
        state.replaceHistory = { CString((c.replacement + L"Q").c_str()), L"older" };
        state.strReplace = L"older";
    }
    // Opens the dialog and fills its fields: the find text, and in the Replace dialog the replacement.
    void Open(const Case& c, bool findOnly)
    {
        Press(findOnly ? 'F' : 'H', Ctrl);
        ASSERT_NE(Dialog(), nullptr);
        FillField(c.pattern);
        if (!findOnly) {
            Press('P', Alt);
            FillField(c.replacement);
        }
    }
    // The match shown: selected, or for an empty match the caret at its place with no selection.
    void ExpectShown(const std::wstring& text, std::pair<int, int> match, const char* command)
    {
        const auto [offset, length] = match;
        if (length == 0) {
            EXPECT_FALSE(C().SelectionExists()) << command << " at " << offset;
            EXPECT_EQ(C().GetCaretPos(), PlaceOf(text, offset)) << command << " at " << offset;
            return;
        }
        // The caret takes a CR LF as one unit: the selection shows an end inside one outside it.
        const auto inside = [&](int at) { return at > 0 && at < static_cast<int>(text.size()) && text[at - 1] == L'\r' && text[at] == L'\n'; };
        const int first = offset - (inside(offset) ? 1 : 0), last = offset + length + (inside(offset + length) ? 1 : 0);
        EXPECT_EQ(C().GetSelectionObject().GetFirst(), PlaceOf(text, first)) << command << " at " << offset;
        EXPECT_EQ(C().GetSelectionObject().GetLast(), PlaceOf(text, last)) << command << " at " << offset;
    }
    // Every way a search starts, each from the row's start.
    struct Way {
        const char* name;
        std::function<void()> search;
    };
    std::vector<Way> Ways(const Case& c)
    {
        return {
            { "Find Next", [this, &c] { Open(c, true); Press(VK_RETURN); } },
            { "Mark All", [this, &c] { Open(c, true); Press('M', Alt); } },
            { "Replace", [this, &c] { Open(c, false); Press('R', Alt); } },
            { "Replace All", [this, &c] { Open(c, false); Press('A', Alt); } },
            { "F3", [this, &c] { GetFindState().strFind = c.pattern.c_str(); Press(VK_F3); } },
            { "Shift+F3", [this, &c] { GetFindState().strFind = c.pattern.c_str(); Press(VK_F3, Shift); } },
        };
    }
    std::set<int> MarkedLines()
    {
        std::set<int> marked;
        for (int line = 0; line < m_edit.GetLineCount(); ++line)
            if (m_edit.GetLineFlag(line, SECEditController::BookmarkFlag))
                marked.insert(line);
        return marked;
    }
    // Find Next, Replace (pressed twice, the dialog opened again between), Replace All and Mark All
    // through the dialogs, each from the row's start.
    void Check(const Case& c)
    {
        const Expected expected = Expect(c);
        int caret = 0;
        while (caret < static_cast<int>(c.text.size()) && PlaceOf(c.text, caret) < c.caret)
            ++caret;
        // The match Find Next meets: the first from the caret on, else wrapping round.
        auto found = std::find_if(expected.matches.begin(), expected.matches.end(), [&](const auto& m) { return m.first >= caret; });
        if (found == expected.matches.end())
            found = expected.matches.begin();

        {
            Start(c);
            ASSERT_NO_FATAL_FAILURE(Open(c, true));
            Press(VK_RETURN);
            if (found != expected.matches.end()) {
                ExpectShown(c.text, *found, "Find Next");
            } else {
                EXPECT_FALSE(C().SelectionExists()) << "Find Next";
                EXPECT_EQ(m_messages.texts, std::vector<std::wstring> { L"Cannot find the string '" + c.pattern + L"'." }) << "Find Next";
            }
        }

        const size_t index = static_cast<size_t>(found - expected.matches.begin());
        if (found != expected.matches.end() && expected.replacements[index]) {
            Start(c);
            ASSERT_NO_FATAL_FAILURE(Open(c, false));
            Press('R', Alt); // selects the match
            Press(VK_ESCAPE);
            ASSERT_EQ(Dialog(), nullptr);
            Press('H', Ctrl);
            ASSERT_NE(Dialog(), nullptr);
            EXPECT_EQ(FieldText(IDC_EDIT_REPLACE_TEXT), c.replacement) << "the dialog opened again shows the replacement used";
            FillField(c.pattern);
            Press('R', Alt);
            std::wstring text = c.text;
            text.replace(found->first, found->second, *expected.replacements[index]);
            EXPECT_EQ(Text(), text) << "Replace";
        }

        Start(c);
        ASSERT_NO_FATAL_FAILURE(Open(c, false));
        Press('A', Alt);
        EXPECT_EQ(Text(), expected.replacedAll) << "Replace All";
        const std::wstring said = expected.matches.empty()
            ? L"Finished searching for '" + c.pattern + L"'."
            : L"The document has been searched and " + std::to_wstring(expected.matches.size()) + L" replacements were made.";
        EXPECT_EQ(m_messages.texts, std::vector<std::wstring> { said }) << "Replace All";

        if (c.replaceThrough) {
            Start(c);
            ASSERT_NO_FATAL_FAILURE(Open(c, true));
            for (const auto& match : expected.matches) {
                Press(VK_RETURN);
                ExpectShown(c.text, match, "Find Next pressed through the text");
            }
            Start(c);
            ASSERT_NO_FATAL_FAILURE(Open(c, false));
            for (size_t press = 0; press <= expected.matches.size(); ++press)
                Press('R', Alt);
            EXPECT_EQ(Text(), expected.replacedAll) << "Replace pressed through the text";
        }

        Start(c);
        ASSERT_NO_FATAL_FAILURE(Open(c, true));
        Press('M', Alt);
        std::set<int> lines;
        for (const auto& [offset, length] : expected.matches)
            lines.insert(PlaceOf(c.text, offset).m_nLine);
        EXPECT_EQ(MarkedLines(), lines) << "Mark All";
    }
};

// The table runs with the windows a search reads and the blocks a Replace All writes as long as
// the program's own, and small.
class EditRegExpFindBlocks : public EditRegExpFindDialogs, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        if (GetParam())
            ::setenv("FORMULON_REPLACE_ALL_BLOCK", GetParam(), 1);
        EditRegExpFindDialogs::SetUp();
    }
    void TearDown() override
    {
        EditRegExpFindDialogs::TearDown();
        ::unsetenv("FORMULON_REPLACE_ALL_BLOCK");
    }
};

// The windows the program reads when no size is chosen.
constexpr int ProgramsWindow = 1 << 18;

// A text in which before and then key stand where the key begins the second window of 64
// characters and of the program's size, spaces between: a search that looks back, or goes on
// where an undecided match began, meets the window's edge there (and every few characters with
// windows of 5).
std::wstring AtWindowEdges(const std::wstring& before, const std::wstring& key)
{
    std::wstring text(64 - before.size(), L' ');
    text += before + key;
    text.resize(ProgramsWindow - before.size(), L' ');
    return text + before + key + L" ";
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditRegExpFindBlocks, testing::Values(nullptr, "64", "5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param ? "Block" + std::string(info.param) : "ProgramsBlock");
                         });

std::vector<Case> WholeTextCases()
{
    std::wstring numbered = Lines(40);
    numbered.resize(numbered.size() - 2);
    std::wstring paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs += L"ab\n\n";
    std::wstring mail;
    for (int i = 0; i < 12; ++i)
        mail += L"mail bob" + std::to_wstring(i) + L"@host now\r\nand amy@home" + std::to_wstring(i) + L"\r\n";
    std::wstring far;
    for (int i = 0; i < 60; ++i)
        far += L"a\n";
    std::wstring pairs;
    for (int i = 0; i < 15000; ++i)
        pairs += L"ab";
    return {
        // What lies before the caret is context, not the start of a text.
        { L"^a", L"X", L"xa xa\r\nya", { 0, 1 } },
        { L"\\ba", L"X", L"xa ab\r\nab", { 0, 1 } },
        { L"(?<=x)a", L"[$&]", L"xa ya xa", { 0, 1 } },
        { L"\\Bo", L"0", L"foo" },
        { L"b+", L"X", L"abbc abd\r\ncd", { 1, 1 } }, // Find Next wraps round
        // Replacements that look beyond the match, with the groups the search found.
        { L"b(?=c)", L"X", L"abcbd" },
        { L"\\.(?=c)", L"!", L"a.b.c" },
        { .pattern = L"(a)(?=b)", .replacement = L"[$1]", .text = L"xAbcABd", .ignoreCase = true },
        // $` and $' are the rest of the match's lines.
        { .pattern = L"(\\w+)@(\\w+)", .replacement = L"$2 at $1 ($&) $$ [$`|$']", .text = L"mail bob@host now\r\nand amy@home",
          .replacedAll = L"mail host at bob (bob@host) $ [mail | now] now\r\nand home at amy (amy@home) $ [and |]" },
        // An emptied replacement field deletes the matches, whatever the history holds.
        { .pattern = L"b", .replacement = L"", .text = L"a b a c b\r\n", .regExp = false },
        { L"b", L"", L"a b a c b\r\n" },
        { L"^\\s+", L"", L"  a\r\n\tb\r\nc" },
        { L"x*", L"", L"axxb x" },
        // A match over line breaks is replaced whole: $& and the groups hold the breaks.
        { L"\\r\\n", L"$&$&", L"ab\r\ncd\r\nef\r\n" },
        { L"b\\r\\nc", L"[$&]", L"ab\r\ncd\r\nef\r\n" },
        { L"a\\nb", L"<$&>", L"a\nb" },
        { L"b\\rc", L"[$&]", L"ab\rcd\r\n" },
        { L"(\\w+)\\r\\n(\\w+)", L"[$2|$1|$&]", L"one\r\ntwo\r\nthree\r\nfour" },
        // Line breaks of every kind are one unit.
        { .pattern = L"$", .replacement = L";", .text = L"aa\r\nbb", .matches = { { { 2, 0 }, { 6, 0 } } },
          .replacedAll = L"aa;\r\nbb;" },
        { L"$", L";", L"aa\nbb\n" },
        { .pattern = L"^", .replacement = L"> ", .text = L"a\r\nb\r\n", .matches = { { { 0, 0 }, { 3, 0 }, { 6, 0 } } },
          .replacedAll = L"> a\r\n> b\r\n> " },
        { L"b$", L"B", L"ab\rab\rcd" },
        { L"ab", L"a", L"ab\rab\rab\r" },
        { L"ab", L"a", L"ab\r" + std::wstring(1000, L'x') + L"ab" },
        // A pattern that consumes characters sees CR and LF as they are; ^, $ and empty matches
        // never fall between them.
        { .pattern = L"\\s", .replacement = L"_", .text = L"ab\r\ncd\r\n", .replaceThrough = true },
        { L"\\n", L"_", L"ab\r\ncd\r\n" },
        { .pattern = L"\\r\\n", .replacement = L"_", .text = L"ab\r\ncd\r\n", .replaceThrough = true },
        { L"b\\r", L"_", L"ab\r\ncd\r\n" },
        { L"[\\s\\S]", L"_", L"ab\r\ncd\r\n" },
        { L"[^a]", L"_", L"ab\r\ncd\r\n" },
        { L"\\r", L"X", L"ab\r\ncd" },
        { L"b\\r|b\\r\\n", L"[$&]", L"ab\r\ncd" },
        { L"(b\\r|b\\r\\n)c", L"<$1>", L"ab\r\ncd" },
        { .pattern = L"\\r$", .replacement = L"X", .text = L"ab\r\ncd", .matches = std::vector<std::pair<int, int>> {},
          .replacedAll = L"ab\r\ncd" },
        { .pattern = L"^\\n", .replacement = L"X", .text = L"ab\r\ncd", .matches = std::vector<std::pair<int, int>> {},
          .replacedAll = L"ab\r\ncd" },
        { .pattern = L"\\r(?=\\n)|x*", .replacement = L"-", .text = L"a\r\nb",
          .matches = { { { 0, 0 }, { 1, 1 }, { 3, 0 }, { 4, 0 } } }, .replacedAll = L"-a-\n-b-" },
        { .pattern = L"(?=\\n)", .replacement = L"-", .text = L"a\r\nb\nc", .matches = { { { 4, 0 } } },
          .replacedAll = L"a\r\nb-\nc" },
        // An empty match is the caret at its place; Replace writes there and goes on as Replace All does.
        { .pattern = L"^", .replacement = L">", .text = L"a\nb\r\nc\nd\n", .matches = { { { 0, 0 }, { 2, 0 }, { 5, 0 }, { 7, 0 }, { 9, 0 } } },
          .replacedAll = L">a\n>b\r\n>c\n>d\n>", .replaceThrough = true },
        { .pattern = L"$", .replacement = L";", .text = L"aa\r\nbb\r\n", .matches = { { { 2, 0 }, { 6, 0 }, { 8, 0 } } },
          .replacedAll = L"aa;\r\nbb;\r\n;", .replaceThrough = true },
        { .pattern = L"\\b", .replacement = L"|", .text = L"ab cd\r\ne", .replaceThrough = true },
        { .pattern = L"c*", .replacement = L"X", .text = L"abc", .replaceThrough = true },
        { .pattern = L"\\d*", .replacement = L"#", .text = L"a1b22c", .replaceThrough = true },
        { .pattern = L"(?=a)", .replacement = L"-", .text = L"banana\nab", .replaceThrough = true },
        // $` and $' are the rest of the match's first and last lines.
        { .pattern = L"b\\r\\nc", .replacement = L"[$'|$`]", .text = L"ab\r\ncd\r\nef", .matches = { { { 1, 4 } } },
          .replacedAll = L"a[d|a]d\r\nef" },
        // Characters beyond one UTF-16 unit.
        { L"\U0001F600(?=c)", L"X", L"a\U0001F600b\U0001F600c" },
        { L"(.)\U0001F600", L"<$1>", L"x\U0001F600y\U0001F600", { 0, 1 } },
        // Across the edges of the windows a search reads and the blocks a Replace All writes.
        { L"b+", L"X", std::wstring(63, L'a') + L"bb" + std::wstring(100, L'a') },
        { L"^a", L"", std::wstring(74, L'a') },
        { L"ab", L"X", std::wstring(64, L'a') + L"b", { 0, 5 } },
        { L"\\d$", L"#", numbered, { 30, 0 } },
        { L"^\\w", L"[$&]", numbered, { 30, 1 } },
        { L"^", L"> ", numbered },
        { L"ab(?=\\n\\nab)", L"AB", paragraphs, { 20, 0 } },
        { L"(?<=ab\\n\\n)ab", L"X", paragraphs },
        { L"(?<=\\n)\\n", L"-", paragraphs },
        { L"a(?=[\\s\\S]*z)", L"A", far + L"z", { 30, 0 } },
        { L"a[\\s\\S]{100}b", L"[$&]", L"xa" + std::wstring(100, L'\n') + L"b" },
        { L"(\\w+)@(\\w+)", L"$2 at $1", mail, { 9, 0 } },
        { L"(?<=(\\w)\\r\\n)(\\w+)", L"$2<$1", mail },
        { L"(\\w+)(?=\\r\\n(\\w+))", L"$1>$2", mail },
        // \G holds where the search of the whole text stands, not at a window's start; lookbehinds
        // however long or nested, \K, \b and \B see the text before the window.
        { L"\\Ga", L"X", L"aaaaaaaXaaaaaaa" },
        { L"\\Ga", L"X", std::wstring(70, L'a') + L"X" + std::wstring(70, L'a') },
        { L"\\Ga|b", L"X", L"aabab" + std::wstring(70, L' ') + L"ab" },
        { L"\\Ga", L"X", L"b" + std::wstring(ProgramsWindow + 100, L'a') },
        { L"(?<=abcdefghij)x", L"X", AtWindowEdges(L"abcdefghij", L"x") },
        { L"(?<=(?<=abcdef)ghijkl)x", L"X", AtWindowEdges(L"abcdefghijkl", L"x") },
        { L"ab\\Kc", L"X", AtWindowEdges(L"ab", L"c") },
        { L"\\bx", L"X", AtWindowEdges(L" ", L"x") },
        { L"\\Bx", L"X", AtWindowEdges(L"a", L"x") },
        // After an empty match a match is tried at its place that is not empty, else the search
        // moves on one character (a CR LF as one), where \G holds no longer.
        { .pattern = L"\\Ga*", .replacement = L"X", .text = L"aab c\nd", .matches = { { { 0, 2 }, { 2, 0 } } },
          .replacedAll = L"XXb c\nd", .replaceThrough = true },
        { .pattern = L"$|\\n", .replacement = L"#", .text = L"a\r\nb\nc", .matches = { { { 1, 0 }, { 4, 0 }, { 4, 1 }, { 6, 0 } } },
          .replacedAll = L"a#\r\nb##c#", .replaceThrough = true },
        // A long repetition is the engine's own match, with its groups.
        { .pattern = L"(ab)+", .replacement = L"[$1]", .text = L"x" + pairs + L"y", .matches = { { { 1, 30000 } } },
          .replacedAll = L"x[ab]y" },
    };
}

TEST_P(EditRegExpFindBlocks, FindReplaceAndMarkAllSeeTheWholeTextAsAScriptsRegExpDoes)
{
    for (const Case& c : WholeTextCases()) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " -> " << c.replacement << " on " << c.text.substr(0, 40)
                                        << " (" << c.text.size() << ")");
        Check(c);
    }
}

// A search pauses now and then so that the window paints, and goes on where it paused: the answer is
// the same wherever the pauses fall, when the search pauses at every place it may and when it
// never does (the short rows: a pause at every place of a long text costs a window's copy each).
TEST_P(EditRegExpFindBlocks, TheAnswerIsTheSameWhereverTheSearchPauses)
{
    for (const char* slicePlaces : { "1", "4294967295" }) {
        ::setenv("FORMULON_SEARCH_SLICE_PLACES", slicePlaces, 1);
        for (const Case& c : WholeTextCases()) {
            if (c.text.size() > 1000)
                continue;
            SCOPED_TRACE(testing::Message() << "places a slice " << slicePlaces << ", pattern " << c.pattern << " -> "
                                            << c.replacement << " on " << c.text.substr(0, 40) << " (" << c.text.size() << ")");
            Check(c);
        }
    }
    ::unsetenv("FORMULON_SEARCH_SLICE_PLACES");
}

// Replace writes only over a match it can see whole: a selection is the match only when a search
// from its start finds exactly it (not merely a match that starts there), and a replacement over
// line breaks is refused when any line it makes, the last among them, would grow too long.
TEST_P(EditRegExpFindBlocks, ReplaceWritesOverAWholeMatchThatFitsItsLines)
{
    const std::wstring longTail(SECEdit::DefaultMaxLineLength - 1, L'x');
    struct Row {
        Case c;
        SECEditLineCol selectedTo;
        std::wstring text;             // after Replace pressed once
        std::wstring selected;         // then selected
        std::vector<std::wstring> said;
    };
    const std::wstring tooLong = L"Cannot replace text. Line would exceed " + std::to_wstring(SECEdit::DefaultMaxLineLength) + L" characters.";
    const Row rows[] = {
        { { L"ab", L"X", L"ab cd ab" }, { 0, 4 }, L"ab cd ab", L"ab", {} },
        { { .pattern = L"ab", .replacement = L"X", .text = L"ab cd ab", .regExp = false }, { 0, 4 }, L"ab cd ab", L"ab", {} },
        { { L"a\\r\\nb", L"y", L"a\r\nb" + longTail }, { 1, 1 }, L"y" + longTail, L"", { L"Cannot find the string 'a\\r\\nb'." } },
        { { L"a\\r\\nb", L"yy", L"a\r\nb" + longTail }, { 1, 1 }, L"a\r\nb" + longTail, L"a\r\nb", { tooLong } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "pattern " << row.c.pattern << " -> " << row.c.replacement);
        Start(row.c);
        C().SetSelection(0, 0, row.selectedTo.m_nLine, row.selectedTo.m_nCol);
        ASSERT_NO_FATAL_FAILURE(Open(row.c, false));
        Press('R', Alt);
        EXPECT_EQ(Text(), row.text);
        EXPECT_EQ(Selected(), row.selected);
        EXPECT_EQ(m_messages.texts, row.said);
    }
}

// A pattern that does not compile is told as such, with the engine's reason and where in the
// pattern, on every way a search starts; the text and the selection stay as they were.
TEST_F(EditRegExpFindDialogs, APatternThatDoesNotCompileIsToldAndChangesNothing)
{
    const Case invalid { L"([", L"X", L"a([b\r\nc([" };
    const std::wstring said
        = L"Cannot search for '(['. It is not a valid regular expression: missing terminating ] for character class (at offset 2 in the pattern).";
    for (const Way& way : Ways(invalid)) {
        SCOPED_TRACE(way.name);
        Start(invalid);
        C().SetSelection(0, 1, 0, 3);
        way.search();
        EXPECT_EQ(m_messages.texts, std::vector<std::wstring> { said });
        EXPECT_EQ(Text(), invalid.text);
        EXPECT_EQ(Selected(), L"([");
        EXPECT_EQ(MarkedLines(), std::set<int> {});
    }
}

// The search the buffers make, watched: each window searched is counted and runs onSearch first.
class WatchedSearch : public IEditRegexSearch {
public:
    WatchedSearch(std::unique_ptr<IEditRegexSearch> search, std::function<void()> onSearch)
        : m_search(std::move(search)), m_onSearch(std::move(onSearch))
    {
    }
    bool Compile(const CString& pattern, bool matchCase) override { return m_search->Compile(pattern, matchCase); }
    int Search(const wchar_t* text, int length, int from, bool all, bool textGoesOn, EditSearchStands stands,
               std::vector<EditMatch>& matches, EditMatchGroups* groups) override
    {
        m_onSearch();
        return m_search->Search(text, length, from, all, textGoesOn, stands, matches, groups);
    }
    int ContextBefore() override { return m_search->ContextBefore(); }
    bool GaveUp() const override { return m_search->GaveUp(); }

private:
    std::unique_ptr<IEditRegexSearch> m_search;
    std::function<void()> m_onSearch;
};

// The searches of windows a runaway search may make: one a place up to the place it gives up at.
constexpr int MostSearchesOfARunaway = 100;

// Every way a search starts: where the pattern needs too much backtracking (a line of 30,000 a's
// and a b for "(a|aa)+$") the search ends at once and says where; a long search, a window of the
// text at a time, paints between its windows and ends at Esc. Either way the text, the selection
// (or the caret) and the marks stay as they were.
TEST_F(EditRegExpFindDialogs, ARunawaySearchIsToldOrEndsAtEscWithPaintsMeanwhileAndChangesNothing)
{
    const Case runaway { L"(a|aa)+$", L"X", L"x\r\n" + std::wstring(30000, L'a') + L"b\r\ny\r\n" };
    // The search pauses at every place it may, so that a search that went on trying place after
    // place as hard would be seen here, failed and ended by Esc, rather than run on for minutes.
    ::setenv("FORMULON_SEARCH_SLICE_PLACES", "1", 1);
    EditRegexFactory real = SetEditRegexFactory({});
    int searches = 0;
    SetEditRegexFactory([&] {
        return std::make_unique<WatchedSearch>(real(), [&] {
            if (++searches == MostSearchesOfARunaway) {
                ADD_FAILURE() << "the search went on past the place it cannot decide";
                headless->InjectKey(VK_ESCAPE, true);
                headless->InjectKey(VK_ESCAPE, false);
            }
        });
    });
    for (const Way& way : Ways(runaway)) {
        SCOPED_TRACE(way.name);
        Start(runaway);
        C().SetSelection(0, 0, 0, 1);
        searches = 0;
        way.search();
        EXPECT_EQ(m_messages.texts, std::vector<std::wstring> { L"Cannot search for '(a|aa)+$'. The pattern needs too much backtracking near line 2." });
        EXPECT_TRUE(Text() == runaway.text);
        EXPECT_EQ(Selected(), L"x");
        EXPECT_EQ(MarkedLines(), std::set<int> {});
    }
    SetEditRegexFactory(real);
    ::unsetenv("FORMULON_SEARCH_SLICE_PLACES");

    std::wstring lines;
    for (int i = 0; i < 100; ++i)
        lines += L"abc def ghi\r\n";
    const Case slow { L"z+", L"X", lines };
    ::setenv("FORMULON_REPLACE_ALL_BLOCK", "64", 1);
    int windows = 0;
    std::vector<int> presents; // the paints shown at each window
    real = SetEditRegexFactory({});
    SetEditRegexFactory([&] {
        return std::make_unique<WatchedSearch>(real(), [&] {
            presents.push_back(headless->PresentCount());
            ::InvalidateRect(m_view->m_hWnd, nullptr, FALSE);
            if (++windows == 3) {
                headless->InjectKey(VK_ESCAPE, true);
                headless->InjectKey(VK_ESCAPE, false);
            }
        });
    });
    for (const Way& way : Ways(slow)) {
        SCOPED_TRACE(way.name);
        Start(slow);
        C().SetCaretPosition(1, 4, FALSE);
        windows = 0;
        presents.clear();
        way.search();
        EXPECT_EQ(windows, 3) << "the search did not end at Esc";
        EXPECT_TRUE(presents.size() == 3 && presents[2] > presents[1] && presents[1] > presents[0]) << "no paint between the windows";
        EXPECT_EQ(m_messages.texts, std::vector<std::wstring> {});
        EXPECT_TRUE(Text() == slow.text);
        EXPECT_FALSE(C().SelectionExists());
        EXPECT_EQ(C().GetCaretPos(), SECEditLineCol(1, 4));
        EXPECT_EQ(MarkedLines(), std::set<int> {});
    }
    SetEditRegexFactory(real);
    ::unsetenv("FORMULON_REPLACE_ALL_BLOCK");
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
