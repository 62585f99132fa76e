// One answer to what ends a line, in every part of the editor and in the script engines: a CR LF,
// an LF and a lone CR each end a line, while a form feed and U+2028 are characters within it. A
// table over those kinds of line end, each between the lines of one text: the model's lines, the
// view's picture, the caret, the selection, copy, Find Next and typing over what it found, Replace
// pressed through the text and Replace All, a regular expression's ^, $, $` and $' and what it looks
// behind at, a file loaded, edited and saved, and the line a script's error is told on.

#include "EditViewFixture.h"

#include "editor/tests/ScriptHostSupport.h"

#include <cstring>
#include <functional>

using namespace edittest;

namespace {

struct LineEnd {
    const char* name;
    std::wstring chars;   // as it stands in a text
    std::wstring pattern; // as a regular expression names it
    bool breaks;          // whether it ends a line
};

const LineEnd kLineEnds[] = {
    { "CR LF", L"\r\n", L"\\r\\n", true },
    { "LF", L"\n", L"\\n", true },
    { "lone CR", L"\r", L"\\r", true },
    { "FF", L"\f", L"\\f", false },
    { "U+2028", L"\u2028", L"\\u2028", false },
};

// The text with the line end in place of each '|'.
std::wstring With(const LineEnd& end, std::wstring_view text)
{
    std::wstring out;
    for (const wchar_t ch : text)
        out += ch == L'|' ? end.chars : std::wstring(1, ch);
    return out;
}

class EditLineBreaks : public EditViewTest {
protected:
    void SetUp() override
    {
        EditViewTest::SetUp();
        SECEditRegExpSearch::Install();
    }
    void TearDown() override
    {
        GetFindState() = {};
        EditViewTest::TearDown();
    }
    void Start(const std::wstring& text)
    {
        SetText(text.c_str());
        Press(VK_HOME, Ctrl);
        m_messages.texts.clear();
    }
    _SEC_FIND_REPLACE_STATE& Search(const std::wstring& pattern, const std::wstring& replacement, bool regExp)
    {
        _SEC_FIND_REPLACE_STATE& state = GetFindState();
        state = {};
        state.strFind = pattern.c_str();
        state.strReplace = replacement.c_str();
        state.bRegExp = regExp;
        return state;
    }
    // Find Next (F3) from the text's start.
    void FindNext(const std::wstring& text, const std::wstring& pattern, bool regExp)
    {
        Start(text);
        Search(pattern, L"", regExp);
        Press(VK_F3);
    }
    // Replace pressed from the text's start: once to find the first match, then once for each match.
    std::wstring ReplaceThrough(const std::wstring& text, const std::wstring& pattern, const std::wstring& replacement, bool regExp,
                                int matches)
    {
        Start(text);
        _SEC_FIND_REPLACE_STATE& state = Search(pattern, replacement, regExp);
        for (int press = 0; press <= matches; ++press)
            C().Replace(state);
        return Text();
    }
    std::wstring ReplaceAll(const std::wstring& text, const std::wstring& pattern, const std::wstring& replacement)
    {
        Start(text);
        C().ReplaceAll(Search(pattern, replacement, true));
        return Text();
    }
    void PutOnTheClipboard(const std::wstring& text)
    {
        ASSERT_TRUE(::OpenClipboard(m_view->m_hWnd));
        ::EmptyClipboard();
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
        ::GlobalUnlock(memory);
        ::SetClipboardData(CF_UNICODETEXT, memory);
        ::CloseClipboard();
    }
    std::wstring LineText(int line)
    {
        CString copy;
        const wchar_t* chars = nullptr;
        const int length = m_edit.GetLineText(line, copy, chars);
        return length < 0 ? std::wstring() : std::wstring(chars, length);
    }
    std::vector<COLORREF> Picture()
    {
        m_view->Invalidate(FALSE);
        Pump();
        CRect client;
        m_view->GetClientRect(&client);
        return pixel_checks::PixelsOf(CClientDC(m_view), client);
    }
    // The script run as the page runs it: the first error's line (from 1) and the text it shows of it.
    std::pair<int, std::wstring> ScriptError(const std::wstring& script, bool jscript)
    {
        PageErrorHandler handler;
        TestCalculator* calculator = TestCalculator::Create();
        RunLikeThePage(script.c_str(), calculator, handler, jscript);
        calculator->Release();
        if (handler.errors.empty())
            return { 0, L"no error" };
        return { handler.errors.front().line, handler.errors.front().sourceLine };
    }
};

TEST_F(EditLineBreaks, EachKindOfLineEndIsALineBreakOrACharacterEverywhere)
{
    const TempDir folder;
    std::vector<COLORREF> brokenPicture;
    for (const LineEnd& end : kLineEnds) {
        SCOPED_TRACE(end.name);
        const auto with = [&end](std::wstring_view text) { return With(end, text); };
        const std::wstring text = with(L"ab|cd|ef");
        const std::vector<TextLine> lines = SplitLines(text);
        ASSERT_EQ(lines.size(), end.breaks ? 3u : 1u);

        // The model's lines, and the view's picture of them: a line break of any kind shows alike.
        Start(text);
        EXPECT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), text));
        const std::vector<COLORREF> picture = Picture();
        if (end.breaks) {
            if (brokenPicture.empty())
                brokenPicture = picture;
            EXPECT_TRUE(picture == brokenPicture) << "drawn otherwise than the same lines with CR LF";
        } else {
            const int h = m_view->GetLineHeight();
            const RECT ink = pixel_checks::InkBounds(m_view->m_hWnd, RECT { C().GetGutterWidth(), h, m_width, 3 * h });
            EXPECT_TRUE(IsRectEmpty(&ink)) << "drawn on a second line";
        }

        // The caret and the selection step over a line break as one unit; copy without a selection
        // takes the caret's line with its line break.
        Press(VK_RIGHT);
        Press(VK_RIGHT);
        Press(VK_RIGHT);
        EXPECT_EQ(Caret(), PlaceOf(text, static_cast<int>(text.find(L'c'))));
        Press(VK_END, Ctrl);
        EXPECT_EQ(Caret(), PlaceOf(text, static_cast<int>(text.size())));
        Start(text);
        for (int i = 0; i < 3; ++i)
            Press(VK_RIGHT, Shift);
        EXPECT_EQ(Selected(), with(L"ab|"));
        Start(text);
        Press('C', Ctrl);
        EXPECT_EQ(ClipboardText(), end.breaks ? with(L"ab|") : text);

        // Find Next selects what it found, which typing then replaces; after a line break a
        // look-behind and \K find it as well.
        for (const auto& [pattern, regExp] : { std::pair { std::wstring(L"cd"), false }, std::pair { L"(?<=" + end.pattern + L")cd", true },
                                               std::pair { end.pattern + L"\\Kcd", true } }) {
            SCOPED_TRACE(CString(pattern.c_str()).ToUtf8());
            FindNext(text, pattern, regExp);
            EXPECT_EQ(Selected(), L"cd");
            EXPECT_EQ(Caret(), PlaceOf(text, static_cast<int>(text.find(L'd')) + 1));
            Type(L"@");
            EXPECT_EQ(Text(), with(L"ab|@|ef"));
        }

        // ^ and $ hold at line breaks only, \R takes one and . none, Replace pressed through the
        // text writes what Replace All writes, and $` and $' are the text of the match's line.
        const int lineCount = static_cast<int>(lines.size());
        const std::wstring lineEnds = end.breaks ? with(L"ab<|cd<|ef<") : with(L"ab|cd|ef<");
        EXPECT_EQ(ReplaceAll(text, L"$", L"<"), lineEnds);
        EXPECT_EQ(ReplaceThrough(text, L"$", L"<", true, lineCount), lineEnds);
        EXPECT_EQ(ReplaceThrough(text, L"c", L"C", false, 1), with(L"ab|Cd|ef"));
        EXPECT_EQ(ReplaceAll(text, L"^\\w", L"#"), end.breaks ? with(L"#b|#d|#f") : with(L"#b|cd|ef"));
        EXPECT_EQ(ReplaceAll(text, L"\\R", L"_"), end.breaks ? L"ab_cd_ef" : text);
        EXPECT_EQ(ReplaceAll(text, L"b.c", L"_"), end.breaks ? text : with(L"a_d|ef"));
        EXPECT_EQ(ReplaceAll(text, L"c", L"[$`/$']"), end.breaks ? with(L"ab|[/d]d|ef") : with(L"ab|[ab|/d|ef]d|ef"));

        // A file's bytes come back as they were, with the edit made.
        const std::string path = folder.File(std::to_string(&end - kLineEnds) + ".vbs");
        WriteBytes(path, CString(text.c_str()).ToUtf8());
        ASSERT_TRUE(m_edit.LoadFile(Wide(path)));
        EXPECT_EQ(Text(), text);
        Press(VK_HOME, Ctrl);
        Search(L"cd", L"", false);
        Press(VK_F3);
        Type(L"@");
        ASSERT_TRUE(m_edit.SaveFile(Wide(path)));
        EXPECT_EQ(ReadBytes(path), CString(with(L"ab|@|ef").c_str()).ToUtf8());

        // A script's error is told on the line the editor shows: its number and its text.
        for (const auto& [script, jscript] : { std::pair { with(L"x = 1|y = (|z = 3"), false }, std::pair { with(L"var x = 1|var y = (|z = 3"), true } }) {
            SCOPED_TRACE(jscript ? "JScript" : "VBScript");
            Start(script);
            const auto [line, shown] = ScriptError(script, jscript);
            EXPECT_TRUE(line >= 1 && line <= m_edit.GetLineCount()) << "told on line " << line;
            EXPECT_EQ(shown, LineText(line - 1));
            if (!jscript) {
                EXPECT_EQ(line, end.breaks ? 2 : 1);
            }
        }
    }
}

// The text between a lone CR and an LF is a line of its own whatever the keys do to it: typed
// over, deleted, or with an LF pasted after the CR, the text is what the keys ask for, with its
// lines, the caret on one of them, and Undo and Redo give back each text with its lines.
TEST_F(EditLineBreaks, TheTextBetweenALoneCrAndAnLfStaysALineThroughEveryEdit)
{
    const std::wstring text = L"ab\rcd\nef";
    struct Row {
        const char* name;
        std::function<void()> keys;
        std::wstring after;
    };
    const auto findCd = [this] {
        Search(L"cd", L"", false);
        Press(VK_F3);
    };
    const Row rows[] = {
        { "typed over", [&] { findCd(); Type(L"@"); }, L"ab\r@\nef" },
        { "deleted", [&] { findCd(); Press(VK_DELETE); }, L"ab\r\nef" },
        { "selected and backspaced", [&] { C().SetCaretPosition(1, 2, FALSE); Press(VK_HOME, Shift); Press(VK_BACK); }, L"ab\r\nef" },
        { "an LF pasted after the CR", [&] { PutOnTheClipboard(L"\nx"); C().SetCaretPosition(1, 0, FALSE); Press('V', Ctrl); },
          L"ab\r\nxcd\nef" },
        { "a CR pasted before the LF", [&] { PutOnTheClipboard(L"x\r"); C().SetCaretPosition(1, 2, FALSE); Press('V', Ctrl); },
          L"ab\rcdx\r\nef" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(text);
        row.keys();
        EXPECT_EQ(Text(), row.after);
        EXPECT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), row.after));
        EXPECT_LE(Caret().m_nCol, m_edit.GetLineLength(Caret().m_nLine)) << "the caret stands inside a line break";
        Press('Z', Ctrl);
        EXPECT_EQ(Text(), text);
        EXPECT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), text));
        Press('Y', Ctrl);
        EXPECT_EQ(Text(), row.after);
        EXPECT_TRUE(IndexIsTheLinesOf(*m_edit.GetBuffer(), row.after));
    }
}

} // namespace
