#pragma once
// The script runtime's regular-expression object ("VBScript.RegExp", New RegExp in scripts):
// Pattern, IgnoreCase, Global, Multiline, Execute, Test and Replace, with JavaScript-style
// patterns. Its collections and matches carry the dispatch ids callers rely on.

#include "platform/com/Interfaces.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Dispatch ids of the object's members.
constexpr DISPID DISPID_REGEXP_PATTERN = 10001;
constexpr DISPID DISPID_REGEXP_IGNORECASE = 10002;
constexpr DISPID DISPID_REGEXP_GLOBAL = 10003;
constexpr DISPID DISPID_REGEXP_EXECUTE = 10004;
constexpr DISPID DISPID_REGEXP_TEST = 10005;
constexpr DISPID DISPID_REGEXP_REPLACE = 10006;
constexpr DISPID DISPID_REGEXP_MULTILINE = 10007;
constexpr DISPID DISPID_MATCHES_COUNT = 1;
constexpr DISPID DISPID_MATCHES_ITEM = 10001;  // also the default member
constexpr DISPID DISPID_MATCH_VALUE = 0;
constexpr DISPID DISPID_MATCH_FIRSTINDEX = 10001;
constexpr DISPID DISPID_MATCH_LENGTH = 10002;
constexpr DISPID DISPID_MATCH_SUBMATCHES = 10003;

// Where the search of a whole text stands when a search of part of it begins at from: \G holds
// where it stands, which is where the last match ended.
enum class RegExpStand {
    AtFrom,          // at from: the search begins there, or the last match ended there
    AfterEmptyMatch, // at from, where the last match was empty: a match that starts there is
                     // non-empty, else the search moves on one character (a CR LF as one)
    BeforeFrom,      // before from: an earlier search went up to from and no match ended there
};

// What the object answers beside dispatch, for this program's own callers that want only where
// the pattern matches in a long text: no match objects, no copy of the text.
struct IRegExpPositions : IUnknown {
    // Appends the first match in text that starts at from or later (every such match when all) as
    // (first index, length). The text is seen whole: what lies before from is context for ^, \b and
    // lookbehind. With lineBreakUnits a line break (CR LF, LF or a lone CR, and no other line end)
    // is one unit for ^, $ and empty matches, as a text editor sees it: neither ^ nor $ nor an empty match falls between a CR and
    // its LF (an empty match there gives way to the pattern's next way at the same start), and ^
    // also matches after a line break that ends the text (its empty last line); a pattern that
    // consumes characters sees CR and LF as the characters they are. With groups, also appends
    // each match's groups to it, GroupCount() a match, as (first index, length), (-1, 0) for a
    // group the match left unset.
    // stand tells where the search stands at from (see RegExpStand); after an empty match the
    // search does as a global Execute does.
    // With textGoesOn, text is the start of a longer text, searched a window at a time: a match that
    // more text could change (one that reaches the end of text, looks past it or ends there) is not
    // decided, and the search stops before it. resume takes where the search must go on, with text
    // that reaches further: where that match's attempt began, else text.size(). A search that has
    // run a while (some 25 ms) stops at the next place it tries but the text's end, and resume
    // takes it, so that the caller may paint before it goes on. 0, or the number of the error the
    // pattern raises, as Execute would: where the pattern needs too much backtracking, 28 (out of
    // stack space), resume taking the place.
    virtual int Positions(std::wstring_view text, size_t from, bool all, bool lineBreakUnits, bool textGoesOn,
                          RegExpStand stand, size_t& resume, std::vector<std::pair<int, int>>& found,
                          std::vector<std::pair<int, int>>* groups = nullptr) = 0;
    // How many characters before its start a search may look at (lookbehind, \b, ^ after a CR LF):
    // a window of a longer text holds at least that many before the place it is searched from.
    virtual size_t ContextBefore() = 0;
    // The pattern's capturing groups; 0 for an invalid pattern.
    virtual int GroupCount() = 0;
    // 0 for a valid pattern; else the number of the error Execute would raise, the engine's reason
    // and the offset in the pattern where it found the fault.
    virtual int PatternError(std::wstring& reason, size_t& offset) = 0;
};
extern const IID IID_IRegExpPositions;

// The text Replace puts in place of one match in subject: $& the match, $` the subject before
// it, $' the subject after it, $n and $nn the groups (empty when unset; groups holds the
// pattern's groups in order), $$ a dollar; the rest of the replacement as it stands.
std::wstring ExpandRegExpReplacement(std::wstring_view replacement, std::wstring_view subject, size_t matchStart,
                                     size_t matchLength, const std::vector<std::optional<std::wstring_view>>& groups);
// The same text piece by piece, in order, for a caller that bounds what it builds as it grows.
void ExpandRegExpReplacement(std::wstring_view replacement, std::wstring_view subject, size_t matchStart, size_t matchLength,
                             const std::vector<std::optional<std::wstring_view>>& groups,
                             const std::function<void(std::wstring_view)>& append);

// A new object with one reference. An invalid pattern makes Execute, Test and Replace raise
// error 5017 (or 5018-5021 for the specific faults) through the exception record.
IDispatch* CreateRegExp();
