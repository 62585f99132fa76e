#pragma once
// The script runtime's regular-expression object ("VBScript.RegExp", New RegExp in scripts):
// Pattern, IgnoreCase, Global, Multiline, Execute, Test and Replace, with JavaScript-style
// patterns. Its collections and matches carry the dispatch ids callers rely on.

#include "platform/com/Interfaces.h"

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

// What the object answers beside dispatch, for this program's own callers that want only where
// the pattern matches in a long text: no match objects, no copy of the text.
struct IRegExpPositions : IUnknown {
    // Appends the first match in text (every match when all) as (first index, length). 0, or the
    // number of the error the pattern raises, as Execute would.
    virtual int Positions(std::wstring_view text, bool all, std::vector<std::pair<int, int>>& found) = 0;
};
extern const IID IID_IRegExpPositions;

// A new object with one reference. An invalid pattern makes Execute, Test and Replace raise
// error 5017 (or 5018-5021 for the specific faults) through the exception record.
IDispatch* CreateRegExp();
