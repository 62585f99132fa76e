/*
 * Tests of the block buffer that holds a script's text: how it splits lines at CR LF, LF and lone
 * CR, what insertions and deletions report and refuse, how offsets map to lines and columns,
 * plain, whole-word and regular-expression search, when its one-byte storage turns wide, and
 * saving as UTF-16 or UTF-8. The helpers Insert and AllText load a buffer and read all of it back,
 * and each test builds its own buffer. The two regular-expression tests install an engine factory
 * and put the previous one back before they end, so no other test finds an engine installed.
 */
#include "editor/EditBuffer.h"

#include "EditTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

// ASSERT_TRUE in a void helper returns only from the helper, so a failed insertion marks the test
// failed but the caller carries on.
void Insert(SECEditBlockBuffer& buffer, int line, int column, const wchar_t* text)
{
    // An empty range at (line, column); InsertText writes back into it where the inserted text
    // ends up.
    SECEditLineColPair range(line, column, 0, 0);
    ASSERT_TRUE(buffer.InsertText(range, text, -1));
}

// Reads from (0, 0) to the last line's length with its end, so a final empty line or a trailing
// break is part of the result.
CString AllText(SECEditBlockBuffer& buffer)
{
    CString text;
    const int last = buffer.GetLineCount() - 1;
    buffer.GetText(text, 0, 0, last, buffer.GetLineLengthWithEnd(last));
    return text;
}

TEST(EditBuffer, EmptyBufferHasOneEmptyLine)
{
    SECEditBlockBuffer buffer;
    EXPECT_EQ(buffer.GetLineCount(), 1);
    EXPECT_EQ(buffer.GetLineLength(0), 0);
    // The string starts non-empty so that the check below shows GetText replaced it.
    CString text = L"x";
    EXPECT_TRUE(buffer.GetText(text, 0, 0, -1, -1));
    EXPECT_EQ(text, L"");
    EXPECT_EQ(buffer.GetLineLength(1), -1);
    EXPECT_EQ(buffer.LineColToOffset(1, 0), -1);
}

// A line ends at each CR LF, LF or lone CR, and at nothing else; an edit that makes or parts a CR
// LF, at either of its ends or inside it, leaves the index holding the text's lines, whether the
// lines were indexed before it or not, and reports where its text now lies.
TEST(EditBuffer, EachLineBreakEndsALineAndEditsThatMakeOrPartACrLfKeepTheIndexExact)
{
    // One edit on one text: both the edit and the index are checked against the expected text.
    struct Row {
        const wchar_t* text;
        SECEditLineColPair range; // an insertion at its start when inserted is given, else a deletion
        const wchar_t* inserted;
        const wchar_t* after;
        SECEditLineColPair placed; // where the inserted text lies
    };
    // The first row shows that form feed, vertical tab, U+0085, U+2028 and U+2029 break nothing:
    // its lines are a, b, c and everything from d on, so inserting x at (3, 0) lands before d and
    // is placed at (3, 0) to (3, 1). In the second row "a\rb" has lines a and b; the LF inserted
    // at (1, 0) joins the CR into one break, so the text is placed from (0, 2), after the CR, to
    // (1, 1).
    const Row rows[] = {
        { L"a\r\nb\nc\rd\fe\u2028f\u0085g\vh\u2029i", { 3, 0, 3, 0 }, L"x", L"a\r\nb\nc\rxd\fe\u2028f\u0085g\vh\u2029i", { 3, 0, 3, 1 } },
        { L"a\rb", { 1, 0, 1, 0 }, L"\nx", L"a\r\nxb", { 0, 2, 1, 1 } },           // an LF after a lone CR
        { L"a\nb", { 0, 1, 0, 1 }, L"x\r", L"ax\r\nb", { 0, 1, 0, 3 } },           // a CR before an LF
        { L"a\r\nb", { 0, 2, 0, 2 }, L"x", L"a\rx\nb", { 1, 0, 1, 1 } },           // inside a CR LF
        { L"ab\r", { 1, 0, 1, 0 }, L"\ncd", L"ab\r\ncd", { 0, 3, 1, 2 } },         // a file read in pieces
        { L"a\rb\nc", { 1, 0, 1, 1 }, nullptr, L"a\r\nc", {} },                    // what lay between them
        { L"a\r\nb", { 0, 1, 0, 2 }, nullptr, L"a\nb", {} },                        // the CR of a CR LF
        { L"a\r\nb", { 0, 2, 1, 0 }, nullptr, L"a\rb", {} },                        // its LF
        { L"\r\rb\n\n", { 2, 0, 2, 1 }, nullptr, L"\r\r\n\n", {} },
    };
    for (const Row& row : rows) {
        // gtest messages take narrow text, so the expected text is shown as UTF-8.
        SCOPED_TRACE(testing::Message() << CString(row.after).ToUtf8());
        // Each row runs on a buffer whose index was never compared with its text and on one that
        // was, so an index that already exists before the edit is checked too.
        for (const bool indexedBefore : { false, true }) {
            SECEditBlockBuffer buffer;
            Insert(buffer, 0, 0, row.text);
            if (indexedBefore) {
                ASSERT_TRUE(edittest::IndexIsTheLinesOf(buffer, row.text));
            }
            if (row.inserted) {
                SECEditLineColPair range = row.range;
                ASSERT_TRUE(buffer.InsertText(range, row.inserted, -1));
                EXPECT_EQ(range, row.placed);
            } else {
                ASSERT_TRUE(buffer.DeleteText(row.range));
            }
            EXPECT_EQ(AllText(buffer), row.after);
            EXPECT_TRUE(edittest::IndexIsTheLinesOf(buffer, row.after)) << "indexed before: " << indexedBefore;
        }
    }
}

// 100000 characters and no break still make one line of full length.
TEST(EditBuffer, TextWithoutLineFeedIsOneLine)
{
    SECEditBlockBuffer buffer;
    const std::wstring longLine(100000, L'x');
    Insert(buffer, 0, 0, longLine.c_str());
    EXPECT_EQ(buffer.GetLineCount(), 1);
    EXPECT_EQ(buffer.GetLineLength(0), 100000);
}

// Inserting "X\nYZ" at (1, 1) splits "two" into "tX" and "YZwo", so the reported end is (2, 2).
TEST(EditBuffer, InsertReportsTheEndAndDeleteJoinsLines)
{
    SECEditBlockBuffer buffer;
    Insert(buffer, 0, 0, L"one\ntwo\nthree");
    SECEditLineColPair range(1, 1, 0, 0);
    ASSERT_TRUE(buffer.InsertText(range, L"X\nYZ", -1));
    EXPECT_EQ(range.m_end, SECEditLineCol(2, 2));
    EXPECT_EQ(AllText(buffer), L"one\ntX\nYZwo\nthree");
    EXPECT_EQ(buffer.GetLineCount(), 4);
    EXPECT_EQ(buffer.GetLineLength(3), 5);

    // The range runs backwards: (2, 4) is offset 11, the break after "YZwo", and (0, 1) is offset
    // 1, so offsets 1 to 10 go and "o\nthree" is left.
    ASSERT_TRUE(buffer.DeleteText(SECEditLineColPair(2, 4, 0, 1)));
    EXPECT_EQ(AllText(buffer), L"o\nthree");
    EXPECT_EQ(buffer.GetLineCount(), 2);
    EXPECT_FALSE(buffer.DeleteText(SECEditLineColPair(0, 0, 5, 0)));
    EXPECT_EQ(buffer.GetLineCount(), 2);

    SECEditLineColPair invalid(7, 0, 0, 0);
    EXPECT_FALSE(buffer.InsertText(invalid, L"lost", -1));
    SECEditLineColPair invalidWithAnEndAfterIt(7, 0, 9, 0);
    // A start on a missing line fails even when the range has an end after it.
    EXPECT_FALSE(buffer.InsertText(invalidWithAnEndAfterIt, L"lost", -1)) << "nothing inserted is no success";
    EXPECT_EQ(AllText(buffer), L"o\nthree");
}

TEST(EditBuffer, DeletingThroughALineEndByColumnCountsTheLine)
{
    SECEditBlockBuffer buffer;
    Insert(buffer, 0, 0, L"ab\ncd");
    // (0, 3) is the offset just past the line feed, the same place as (1, 0).
    ASSERT_TRUE(buffer.DeleteText(SECEditLineColPair(0, 2, 0, 3)));
    // The line feed was removed by column, so the two lines become one.
    EXPECT_EQ(buffer.GetLineCount(), 1);
    EXPECT_EQ(AllText(buffer), L"abcd");
}

// Edits at scattered places move the gap back and forth; every read must still see the text a
// plain string holds after the same edits.
TEST(EditBuffer, ScatteredEditsMatchAPlainString)
{
    SECEditBlockBuffer buffer;
    std::wstring reference;
    // A fixed congruential sequence: every run makes the same edits, so a failing step can be
    // repeated.
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    // Line starts come from the reference string each time, so the buffer's own index is never
    // used to place an edit.
    auto lineStart = [&reference](int line) { return static_cast<size_t>(edittest::SplitLines(reference)[line].start); };
    // The text is stored a byte a character until the first character above U+00FF comes.
    const wchar_t latin[] = L"abc \t\n\rx\u00E9z";
    const wchar_t wide[] = L"abc \t\n\rx\u03A9z";
    bool tookWide = false;
    for (int step = 0; step < 1500; ++step) {
        // The first 750 steps use only characters up to U+00FF (é), and the rest may add Ω, which
        // needs wide storage.
        const wchar_t* alphabet = step < 750 ? latin : wide;
        // tookWide never goes back to false, so this also checks that deleting every Ω leaves the
        // text wide.
        ASSERT_EQ(buffer.IsWide(), tookWide) << step;
        const int lines = buffer.GetLineCount();
        const int line = static_cast<int>(next(lines));
        const int length = buffer.GetLineLength(line);
        const int column = static_cast<int>(next(length + 1));
        const size_t offset = lineStart(line) + column;
        // Two steps in three insert 1 to 40 characters; the third deletes up to 59.
        if (next(3) != 0) {
            std::wstring text;
            for (unsigned n = next(40) + 1; n > 0; --n)
                text += alphabet[next(10)];
            SECEditLineColPair range(line, column, 0, 0);
            ASSERT_TRUE(buffer.InsertText(range, text.c_str(), static_cast<int>(text.size())));
            reference.insert(offset, text);
            tookWide = tookWide || text.find(L'\u03A9') != std::wstring::npos;
        } else {
            // The count is clamped to what follows the offset, and its end is turned back into a
            // line and column so that the deletion can cross lines.
            const size_t count = std::min<size_t>(next(60), reference.size() - offset);
            int endLine = 0, endColumn = 0;
            ASSERT_TRUE(buffer.OffsetToLineCol(static_cast<int>(offset + count), endLine, endColumn));
            ASSERT_TRUE(buffer.DeleteText(SECEditLineColPair(line, column, endLine, endColumn)));
            reference.erase(offset, count);
        }
        // The index is compared with the reference after every step, so the first step that breaks
        // it is the one reported.
        ASSERT_TRUE(edittest::IndexIsTheLinesOf(buffer, reference)) << step;
    }
    EXPECT_TRUE(buffer.IsWide());
    EXPECT_EQ(AllText(buffer).str(), reference);
    EditFindRequest request;
    request.pattern = L"xz";
    int line = 0, column = 0;
    const size_t hit = reference.find(L"xz");
    ASSERT_NE(hit, std::wstring::npos);
    // Find returns the match length, 0 when nothing is found, and the match must be the
    // reference's first "xz".
    ASSERT_GT(buffer.Find(0, 0, line, column, request), 0);
    EXPECT_EQ(static_cast<size_t>(buffer.LineColToOffset(line, column)), hit);
}

TEST(EditBuffer, OffsetsMapBackToLinesAndColumns)
{
    SECEditBlockBuffer buffer;
    // Worked offsets: 3 follows the first LF and is (1, 0); 6 is the end of "cde", (1, 3); 7 is
    // the empty line; 9, the text's length, is (3, 1).
    Insert(buffer, 0, 0, L"ab\ncde\n\nf");
    struct Case {
        int offset, line, column;
    };
    for (const Case c : { Case { 0, 0, 0 }, Case { 2, 0, 2 }, Case { 3, 1, 0 }, Case { 6, 1, 3 }, Case { 7, 2, 0 }, Case { 8, 3, 0 }, Case { 9, 3, 1 } }) {
        int line = -1, column = -1;
        ASSERT_TRUE(buffer.OffsetToLineCol(c.offset, line, column)) << c.offset;
        EXPECT_EQ(line, c.line) << c.offset;
        EXPECT_EQ(column, c.column) << c.offset;
    }
    int line = 0, column = 0;
    // Offset 10 is past the last character's end and is refused.
    EXPECT_FALSE(buffer.OffsetToLineCol(10, line, column));
}

struct FindCase {
    const wchar_t* pattern;
    bool forward, wrap, matchCase, wholeWord;
    int startLine, startColumn;
    // Both -1 when the search must find nothing.
    int line, column; // -1: not found
};

TEST(EditBuffer, FindsPlainAndWholeWordText)
{
    SECEditBlockBuffer buffer;
    Insert(buffer, 0, 0, L"ab xaby\r\nAB ab.\nab\n\u00C9t\u00E9");
    const FindCase cases[] = {
        { L"ab", true, false, true, false, 0, 0, 0, 0 },
        { L"ab", true, false, true, false, 0, 1, 0, 4 },
        { L"ab", true, false, true, true, 0, 1, 1, 3 },     // not inside xaby; before a full stop
        { L"AB", true, false, false, false, 0, 1, 0, 4 },   // any case
        { L"AB", true, false, true, false, 0, 1, 1, 0 },
        { L"ab", true, false, true, true, 1, 4, 2, 0 },     // at the start of a line, before the end
        { L"ab", true, false, true, true, 2, 1, -1, -1 },
        { L"ab", true, true, true, true, 2, 1, 0, 0 },      // wraps to the start
        { L"ab", false, false, true, false, 1, 3, 0, 4 },     // AB on line 1 differs in case
        { L"ab", false, false, false, true, 1, 2, 1, 0 },
        { L"ab", false, false, true, true, 0, 5, 0, 0 },
        { L"ab", false, true, true, false, 0, 0, 2, 0 },    // backward wraps to the end
        { L"zz", true, true, true, false, 0, 0, -1, -1 },
        { L"", true, true, true, false, 0, 0, -1, -1 },
        { L"t\u00E9", true, false, true, false, 0, 0, 3, 1 }, // characters stored a byte each
        { L"t\u00E9", false, false, true, false, 3, 3, 3, 1 },
        { L"t\u0229", true, true, true, false, 0, 0, -1, -1 }, // one the bytes cannot hold
    };
    for (const FindCase& c : cases) {
        EditFindRequest request;
        request.pattern = c.pattern;
        request.forward = c.forward;
        request.wrap = c.wrap;
        request.matchCase = c.matchCase;
        request.wholeWord = c.wholeWord;
        int line = -1, column = -1;
        const int found = buffer.Find(c.startLine, c.startColumn, line, column, request);
        SCOPED_TRACE(testing::Message() << "pattern " << CString(c.pattern).ToUtf8() << " from " << c.startLine << "," << c.startColumn
                                        << (c.forward ? " forward" : " backward"));
        if (c.line < 0) {
            EXPECT_EQ(found, 0);
        } else {
            EXPECT_GT(found, 0);
            EXPECT_EQ(line, c.line);
            EXPECT_EQ(column, c.column);
        }
    }
    // A pattern character above U+00FF finds nothing and leaves the narrow storage as it is.
    EXPECT_FALSE(buffer.IsWide());
}

TEST(EditBuffer, APointerIntoAVeryLongLineWidensTheTextForGood)
{
    SECEditBlockBuffer buffer;
    // One line longer than WidenedPieceLimit, of é, which the narrow storage can hold.
    const std::wstring line(SECEditBlockBuffer::WidenedPieceLimit + 10, L'\u00E9');
    Insert(buffer, 0, 0, (L"short\n" + line).c_str());
    const wchar_t* chars = nullptr;
    ASSERT_EQ(buffer.GetTextPointer(chars, 0, 0, 0, 5), 5);
    EXPECT_EQ(std::wstring_view(chars, 5), L"short");
    CString copy;
    ASSERT_TRUE(buffer.GetText(copy, 1, 0, 1, buffer.GetLineLength(1)));
    EXPECT_EQ(copy.str(), line);
    EXPECT_FALSE(buffer.IsWide()) << "neither a short piece nor a copy widens the text";
    // A pointer to a span longer than the limit makes the text wide, and it stays wide.
    ASSERT_EQ(buffer.GetTextPointer(chars, 1, 0, 1, buffer.GetLineLength(1)), static_cast<int>(line.size()));
    EXPECT_TRUE(buffer.IsWide());
    EXPECT_EQ(std::wstring_view(chars, line.size()), line);
}

TEST(EditBuffer, FindStopsAtTheStopPosition)
{
    SECEditBlockBuffer buffer;
    Insert(buffer, 0, 0, L"abc abc");
    EditFindRequest request;
    request.pattern = L"abc";
    int line = 0, column = 0;
    // The stop is (0, 6); the second "abc" covers columns 4 to 7, so it passes the stop and the
    // result is 0.
    EXPECT_EQ(buffer.Find(0, 1, line, column, request, 0, 6), 0) << "the second abc ends after the stop";
    EXPECT_EQ(buffer.Find(0, 1, line, column, request, 0, 7), 3);
    EXPECT_EQ(column, 4);
}

// A stand-in for the script runtime's engine: the buffer only hands it pieces of text.
class StdRegexSearch : public IEditRegexSearch {
public:
    bool Compile(const CString& pattern, bool matchCase) override
    {
        // ECMAScript syntax; icase is added when the case need not match.
        auto flags = std::regex::ECMAScript;
        if (!matchCase)
            flags |= std::regex::icase;
        m_regex = std::wregex(pattern.str(), flags);
        return true;
    }
    // A match that reaches the end of a window is left for the next, which holds more: a window of
    // the buffer's is far longer than the matches sought here.
    int Search(const wchar_t* text, int length, int from, bool all, bool textGoesOn, EditSearchStands, std::vector<EditMatch>& matches,
               EditMatchGroups*) override
    {
        // Searches from "from" to the window's end and returns where searching of this window
        // stops: the window's length when no match is left, the start of a match held back, or the
        // place after the first match when only one is wanted.
        for (std::wcmatch match; from <= length;) {
            // With from past 0, match_prev_avail lets anchors and word boundaries see the
            // character before from.
            const auto flags = from > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
            if (!std::regex_search(text + from, text + length, match, m_regex, flags))
                return length;
            const int start = from + static_cast<int>(match.position(0));
            // A match that runs to the window's end while text follows may be cut short, so the
            // search stops at its start and the next window takes it up.
            if (textGoesOn && start + static_cast<int>(match.length(0)) >= length)
                return start;
            matches.push_back({ start, static_cast<int>(match.length(0)) });
            // An empty match moves on one character, so "x*" gives one empty match per place
            // instead of looping.
            from = start + std::max(static_cast<int>(match.length(0)), 1);
            if (!all)
                return from;
        }
        return length;
    }
    int ContextBefore() override { return 1; }

private:
    std::wregex m_regex;
};

TEST(EditBuffer, RegularExpressionsGoThroughTheInstalledEngine)
{
    SECEditBlockBuffer buffer;
    std::wstring text;
    // Each filler line has at least 14 characters, so 30000 of them put the match well past the
    // first 256000 characters.
    for (int i = 0; i < 30000; ++i)
        text += L"filler line " + std::to_wstring(i) + L"\n";
    text += L"Value = 42\n";
    Insert(buffer, 0, 0, text.c_str());

    EditFindRequest request;
    request.pattern = L"value\\s*=\\s*\\d+";
    request.regularExpression = true;
    request.matchCase = false;
    int line = 0, column = 0;
    // With no factory installed a regular-expression search finds nothing.
    EXPECT_EQ(buffer.Find(0, 0, line, column, request), 0) << "no engine installed yet";

    const EditRegexFactory previous = SetEditRegexFactory([] { return std::make_unique<StdRegexSearch>(); });
    EXPECT_EQ(buffer.Find(0, 0, line, column, request), 10) << "the match lies beyond the first 256000 characters";
    EXPECT_EQ(line, 30000);
    EXPECT_EQ(column, 0);
    request.matchCase = true;
    // Now case counts, and "value" does not match "Value".
    EXPECT_EQ(buffer.Find(0, 0, line, column, request), 0);
    // The previous factory goes back so that later tests start with the engine they had before.
    SetEditRegexFactory(previous);
}

TEST(EditBuffer, FindAllListsEveryMatchInsideTheRangeLeftToRight)
{
    SECEditBlockBuffer buffer;
    // Offsets: Cat at 5, cat at 9, CR LF at 12 and 13, catalog at 14, cat at 22; whole words leave
    // out catalog.
    Insert(buffer, 0, 0, L"aaaa Cat cat\r\ncatalog cat");
    struct Case {
        const wchar_t* pattern;
        bool matchCase, wholeWord;
        int from, to;
        std::vector<EditMatch> expected;
    } cases[] = {
        { L"aa", true, false, 0, 100, { { 0, 2 }, { 2, 2 } } }, // never overlapping
        { L"cat", true, false, 0, 100, { { 9, 3 }, { 14, 3 }, { 22, 3 } } },
        { L"cat", false, false, 0, 100, { { 5, 3 }, { 9, 3 }, { 14, 3 }, { 22, 3 } } },
        { L"cat", false, true, 0, 100, { { 5, 3 }, { 9, 3 }, { 22, 3 } } },
        { L"cat", true, false, 10, 24, { { 14, 3 } } }, // wholly inside the range only
        { L"", true, false, 0, 100, {} },
    };
    // In the range 10 to 24 only 14 counts: 9 starts before it and 22 ends at 25, after it.
    for (const Case& c : cases) {
        EditFindRequest request;
        request.pattern = c.pattern;
        request.matchCase = c.matchCase;
        request.wholeWord = c.wholeWord;
        EXPECT_EQ(buffer.FindAll(c.from, c.to, request), c.expected) << c.pattern << " " << c.from;
    }

    EditFindRequest request;
    request.pattern = L"c[a-z]*";
    request.regularExpression = true;
    const EditRegexFactory previous = SetEditRegexFactory([] { return std::make_unique<StdRegexSearch>(); });
    const std::vector<EditMatch> words = { { 9, 3 }, { 14, 7 }, { 22, 3 } };
    // Case counts by default here, so Cat at 5 is missing and catalog matches whole.
    EXPECT_EQ(buffer.FindAll(0, 100, request), words);
    request.pattern = L"x*";
    // Over 0 to 3 the empty matches come at 0, 1, 2 and 3: the range's end counts as a place.
    EXPECT_EQ(buffer.FindAll(0, 3, request), (std::vector<EditMatch> { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }))
        << "empty matches, one per place";
    SetEditRegexFactory(previous);
}

TEST(EditBuffer, SavesUtf16WithMarkOrUtf8)
{
    SECEditBlockBuffer buffer;
    Insert(buffer, 0, 0, L"abc");
    std::string bytes;
    // TRUE saves UTF-16 little-endian with the FF FE mark, two bytes a character.
    buffer.Save(bytes, TRUE);
    EXPECT_EQ(bytes, std::string("\xFF\xFE" "a\0b\0c\0", 8));
    bytes.clear();
    Insert(buffer, 0, 3, L"\u00E9\r\n\U0001F600");
    // FALSE saves UTF-8 with no mark, é as two bytes and the character above U+FFFF as four.
    buffer.Save(bytes, FALSE);
    EXPECT_EQ(bytes, "abc\xC3\xA9\r\n\xF0\x9F\x98\x80");
    bytes.clear();
    buffer.Save(bytes, TRUE);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x3D\xD8\x00\xDE", 4)) << "characters beyond 16 bits become surrogate pairs";
}

} // namespace
