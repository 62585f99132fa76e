// The regular-expression object driven by dispatch ids through a dispatch driver, the way the
// editor's find and replace uses it.

#include "platform/com/DispatchDriver.h"
#include "platform/script/ActiveScript.h"
#include "platform/script/RegExpObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

struct Found {
    LONG position = -1;
    LONG length = 0;
    CString text;
};

// The find-and-replace use: Global off, Multiline on, IgnoreCase off.
class RegExpDriver {
public:
    RegExpDriver()
    {
        RegisterScriptClasses();
        EXPECT_TRUE(m_driver.CreateDispatch(L"VBScript.RegExp"));
        m_driver.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, FALSE);
        m_driver.SetProperty(DISPID_REGEXP_MULTILINE, VT_BOOL, TRUE);
        m_driver.SetProperty(DISPID_REGEXP_IGNORECASE, VT_BOOL, FALSE);
    }

    void SetPattern(const wchar_t* pattern) { m_driver.SetProperty(DISPID_REGEXP_PATTERN, VT_BSTR, pattern); }
    void SetIgnoreCase(bool on) { m_driver.SetProperty(DISPID_REGEXP_IGNORECASE, VT_BOOL, on ? TRUE : FALSE); }

    // All matches when global, else the first.
    std::vector<Found> Execute(const wchar_t* text, bool global = false)
    {
        m_driver.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, global ? TRUE : FALSE);
        LPDISPATCH collection = nullptr;
        static const BYTE params[] = VTS_BSTR;
        m_driver.InvokeHelper(DISPID_REGEXP_EXECUTE, DISPATCH_METHOD, VT_DISPATCH, &collection, params, text);
        COleDispatchDriver matches(collection);
        LONG count = 0;
        matches.GetProperty(DISPID_MATCHES_COUNT, VT_I4, &count);
        std::vector<Found> found;
        for (LONG i = 0; i < count; ++i) {
            LPDISPATCH item = nullptr;
            static const BYTE index[] = VTS_I4;
            matches.InvokeHelper(DISPID_MATCHES_ITEM, DISPATCH_PROPERTYGET, VT_DISPATCH, &item, index, i);
            COleDispatchDriver match(item);
            Found f;
            match.GetProperty(DISPID_MATCH_VALUE, VT_BSTR, &f.text);
            match.GetProperty(DISPID_MATCH_FIRSTINDEX, VT_I4, &f.position);
            match.GetProperty(DISPID_MATCH_LENGTH, VT_I4, &f.length);
            found.push_back(f);
        }
        m_driver.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, FALSE);
        return found;
    }

    // The first group of the first match, from SubMatches(0); empty when unset.
    std::wstring FirstGroup(const wchar_t* text)
    {
        LPDISPATCH collection = nullptr;
        static const BYTE params[] = VTS_BSTR;
        m_driver.InvokeHelper(DISPID_REGEXP_EXECUTE, DISPATCH_METHOD, VT_DISPATCH, &collection, params, text);
        COleDispatchDriver matches(collection);
        LPDISPATCH item = nullptr, groups = nullptr;
        static const BYTE index[] = VTS_I4;
        matches.InvokeHelper(DISPID_MATCHES_ITEM, DISPATCH_PROPERTYGET, VT_DISPATCH, &item, index, 0);
        COleDispatchDriver match(item);
        match.GetProperty(DISPID_MATCH_SUBMATCHES, VT_DISPATCH, &groups);
        COleDispatchDriver subMatches(groups);
        CString group;
        subMatches.InvokeHelper(DISPID_MATCHES_ITEM, DISPATCH_PROPERTYGET, VT_BSTR, &group, index, 0);
        return group.GetString();
    }

    CString Replace(const wchar_t* text, const wchar_t* replacement, bool all)
    {
        m_driver.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, all ? TRUE : FALSE);
        CString result;
        static const BYTE params[] = VTS_BSTR VTS_BSTR;
        m_driver.InvokeHelper(DISPID_REGEXP_REPLACE, DISPATCH_METHOD, VT_BSTR, &result, params, text, replacement);
        m_driver.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, FALSE);
        return result;
    }

    COleDispatchDriver m_driver;
};

TEST(RegExp, FindsTheFirstMatchWithPositionAndLength)
{
    RegExpDriver re;
    re.SetPattern(L"b+");
    std::vector<Found> found = re.Execute(L"abbbc");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].position, 1);
    EXPECT_EQ(found[0].length, 3);
    EXPECT_EQ(found[0].text, L"bbb");
    re.SetPattern(L"z");
    EXPECT_TRUE(re.Execute(L"abbbc").empty());
}

TEST(RegExp, ReplacesOnceOrEverywhere)
{
    RegExpDriver re;
    re.SetPattern(L"b");
    EXPECT_EQ(re.Replace(L"abb", L"x", false), L"axb");
    EXPECT_EQ(re.Replace(L"abb", L"x", true), L"axx");
    re.SetPattern(L"(\\w+)@(\\w+)");
    EXPECT_EQ(re.Replace(L"mail ann@host now", L"$2 at $1 ($&) $$5 $9", true), L"mail host at ann (ann@host) $5 $9 now");
}

TEST(RegExp, MultilineAnchorsWorkOverCrLfText)
{
    RegExpDriver re;
    re.SetPattern(L"^line\\d$");
    std::vector<Found> found = re.Execute(L"line1\r\nline2\r\nxline3\r\nline4", true);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].position, 0);
    EXPECT_EQ(found[1].position, 7);
    EXPECT_EQ(found[2].position, 22);
    EXPECT_EQ(found[2].text, L"line4");
    // Without Multiline the anchors hold the whole text only, and "." stops at line ends.
    re.m_driver.SetProperty(DISPID_REGEXP_MULTILINE, VT_BOOL, FALSE);
    EXPECT_TRUE(re.Execute(L"line1\r\nline2", true).empty());
    re.SetPattern(L"1.l");
    EXPECT_TRUE(re.Execute(L"line1\r\nline2", true).empty());
}

TEST(RegExp, IgnoreCaseEmptyMatchesAndUnicode)
{
    RegExpDriver re;
    re.SetPattern(L"straße");
    re.SetIgnoreCase(true);
    EXPECT_EQ(re.Execute(L"STRASSE Straße").size(), 1u);
    re.SetPattern(L"x*");
    std::vector<Found> found = re.Execute(L"abc", true);
    EXPECT_EQ(found.size(), 4u);  // one empty match at every position, none repeated
    // After an empty match, a non-empty one at its place, else on one character (a CR LF as one),
    // where \G holds no longer.
    const struct {
        const wchar_t* pattern;
        const wchar_t* text;
        const wchar_t* replaced;
    } afterEmpty[] = {
        { L"\\Ga*", L"aab c\nd", L"XXb c\nd" },
        { L"$|\\n", L"a\r\nb\nc", L"aX\r\nbXXcX" },
        { L"x*|b", L"abxc", L"XaXXXXcX" },
    };
    re.SetIgnoreCase(false);
    for (const auto& row : afterEmpty) {
        re.SetPattern(row.pattern);
        EXPECT_EQ(re.Replace(row.text, L"X", true), row.replaced) << CString(row.pattern).ToUtf8();
    }
    re.SetPattern(L"\\u00e9+");
    found = re.Execute(L"caf\u00e9\u00e9!");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].position, 3);
}

TEST(RegExp, AnInvalidPatternRaisesAnErrorTheCallerCanCatch)
{
    RegExpDriver re;
    struct Case {
        const wchar_t* pattern;
        int number;
    } cases[] = {{L"a(b", 5020}, {L"[ab", 5019}, {L"*a", 5018}, {L"[z-a]", 5021}, {L"a{2,1}", 5017}};
    for (const Case& c : cases) {
        re.SetPattern(c.pattern);
        bool caught = false;
        try {
            re.Execute(L"abc");
        } catch (COleDispatchException* e) {
            caught = true;
            EXPECT_EQ(e->m_scError, MakeControlError(c.number)) << c.pattern;
            EXPECT_FALSE(e->m_strDescription.IsEmpty());
            e->Delete();
        }
        EXPECT_TRUE(caught) << c.pattern;
    }
    re.SetPattern(L"b");
    EXPECT_EQ(re.Execute(L"abc").size(), 1u);  // still usable
}

// A code unit no UTF-32 text holds (a lone surrogate) is a barrier: matches on either side keep
// their places in the whole text, none crosses it, and it is neither a line end nor a word.
TEST(RegExp, ALoneSurrogateIsABarrierNoMatchCrosses)
{
    RegExpDriver re;
    struct Case {
        const wchar_t* pattern;
        std::wstring text;
        std::vector<std::pair<LONG, LONG>> matches;  // position, length
    };
    const Case cases[] = {
        {L"b+", L"abb\xD800" L"bba", {{1, 2}, {4, 2}}},
        {L"a.b", L"a\xD800" L"b a-b", {{4, 3}}},
        {L"a.b", L"a\xDC00" L"b a-b", {{4, 3}}},
        {L"a[^-]+b", L"a\xDFFF" L"b axb", {{4, 3}}},
        {L"^x|x$", L"\xD800x\xDFFFx", {{3, 1}}},
        {L"^x", L"\xD800\r\nx", {{3, 1}}},
        {L"\\bword\\b", L"\xD800word\xDFFFwords", {{1, 4}}},
        {L"x*", L"a\xD800", {{0, 0}, {1, 0}, {2, 0}}},
        // The search never stood after the barrier: \G holds only where it stands.
        {L"\\Gb", L"a\xD800" L"b", {}},
        {L"\\Ga|\\Gb", L"a\xD800" L"b", {{0, 1}}},
        {L"\u00e9+", std::wstring(L"\xDC00") + static_cast<wchar_t>(0x110000) + L"\u00e9\u00e9", {{2, 2}}},
    };
    for (const Case& c : cases) {
        re.SetPattern(c.pattern);
        std::vector<std::pair<LONG, LONG>> found;
        for (const Found& f : re.Execute(c.text.c_str(), true))
            found.emplace_back(f.position, f.length);
        EXPECT_EQ(found, c.matches) << CString(c.pattern).ToUtf8();
    }
}

// A try that would backtrack without end ends the search with an error the script can catch, out
// of stack space, at once: not another place's match, nor "no match". A long repetition within the
// limits sized to the text is the engine's own answer, its groups kept, whatever the text's length.
TEST(RegExp, ATryPastTheLimitsIsAnErrorAndALongRepetitionKeepsItsGroups)
{
    const std::wstring as(40, L'a'), xs(40, L'x');
    std::wstring abs;
    for (int i = 0; i < 15000; ++i)
        abs += L"ab";
    struct Case {
        const wchar_t* pattern;
        std::wstring text;
        std::optional<Found> first; // none: the error
        const wchar_t* group = nullptr; // the first match's first group, when the pattern has one
        std::wstring replaced;      // Replace(text, "<$1>"), global
    };
    const Case cases[] = {
        { L"(a+)+$", as + L"!", std::nullopt },
        { L"(a|aa)+$", L"x\r\n" + std::wstring(30000, L'a') + L"b\r\ny\r\n", std::nullopt },
        // The barrier splits the text; the place is found in its second stretch.
        { L"(a+)+$", L"b\xD800" + as + L"!", std::nullopt },
        { L"(a+)+\\1$", as + L"!", std::nullopt },
        // A match further on is no answer where a try before it went past the limits.
        { L"(a+)+$|z", as + L"!z", std::nullopt },
        { L"(x+x+)+(y|!$)", L"zz" + xs + L"!", Found { 2, 41, CString((xs + L"!").c_str()) }, xs.c_str(), L"zz<" + xs + L">" },
        { L"(ab)+", L"c" + abs, Found { 1, 30000, CString(abs.c_str()) }, L"ab", L"c<ab>" },
        { L"(ab)+", L"x" + abs + L"y", Found { 1, 30000, CString(abs.c_str()) }, L"ab", L"x<ab>y" },
        { L"(?:ab)+|(?:ab)+c", abs + L"c", Found { 0, 30000, CString(abs.c_str()) }, nullptr, L"<$1>c" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.pattern).ToUtf8());
        RegExpDriver re;
        re.SetPattern(c.pattern);
        const Found want = c.first.value_or(Found {});
        const std::function<void()> calls[] = {
            [&] {
                const std::vector<Found> found = re.Execute(c.text.c_str(), true);
                ASSERT_EQ(found.size(), 1u);
                EXPECT_EQ(found[0].position, want.position);
                EXPECT_EQ(found[0].length, want.length);
                EXPECT_EQ(found[0].text, want.text);
            },
            [&] {
                if (c.group || !c.first) {
                    EXPECT_EQ(re.FirstGroup(c.text.c_str()), c.group ? c.group : L"");
                }
            },
            [&] {
                BOOL matched = FALSE;
                static const BYTE params[] = VTS_BSTR;
                re.m_driver.InvokeHelper(DISPID_REGEXP_TEST, DISPATCH_METHOD, VT_BOOL, &matched, params, c.text.c_str());
                EXPECT_TRUE(matched);
            },
            [&] { EXPECT_TRUE(re.Replace(c.text.c_str(), L"<$1>", true) == CString(c.replaced.c_str())); },
        };
        for (const auto& call : calls) {
            int error = 0;
            try {
                call();
            } catch (COleDispatchException* e) {
                error = e->m_scError == MakeControlError(28) ? 28 : -1;
                e->Delete();
            }
            EXPECT_EQ(error, c.first ? 0 : 28);
        }
    }
    RegExpDriver re;
    re.SetPattern(L"b");
    EXPECT_EQ(re.Execute(L"abc").size(), 1u);
}

TEST(RegExp, FailedCreationAndCallsOnNoObject)
{
    COleDispatchDriver driver;
    COleException error;
    EXPECT_FALSE(driver.CreateDispatch(L"No.Such.Object", &error));
    EXPECT_EQ(error.m_sc, REGDB_E_CLASSNOTREG);
    bool caught = false;
    try {
        driver.GetProperty(DISPID_REGEXP_PATTERN, VT_BSTR, nullptr);
    } catch (COleException* e) {
        caught = true;
        e->Delete();
    }
    EXPECT_TRUE(caught);
}

} // namespace
