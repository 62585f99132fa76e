/*
 * Wraps a dispatch regular-expression object held in m_regExp. Initialize must succeed first: it
 * registers the script classes once per process, creates the object and sets it to non-global,
 * multi-line and case-sensitive. The pattern and the case flag live only in that object and are
 * read back through property gets. Find and Replace call the object's dispatch methods, while
 * Positions, GroupCount, ContextBefore and GetPatternError reach it through IRegExpPositions and
 * return neutral values when that interface is unavailable.
 */
#include "editor/EditRegExp.h"

#include "platform/script/ActiveScript.h"
#include "platform/script/RegExpObject.h"

#include <algorithm>


BOOL SECEditRegExp::Initialize()
{
    // A function-local static runs RegisterScriptClasses exactly once per process, before the
    // first CreateDispatch, and C++ makes that initialisation thread-safe.
    static const bool registered = [] {
        RegisterScriptClasses();
        return true;
    }();
    (void)registered;
    // Releasing on failure leaves m_lpDispatch null, which Positions and PositionsOf check before
    // any use.
    if (!m_regExp.CreateDispatch(L"VBScript.RegExp")) {
        m_regExp.ReleaseDispatch();
        return FALSE;
    }
    // Global stays off between calls so that Execute yields at most the first match; Replace turns
    // it on only for its own call.
    m_regExp.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, FALSE);
    m_regExp.SetProperty(DISPID_REGEXP_MULTILINE, VT_BOOL, TRUE);
    m_regExp.SetProperty(DISPID_REGEXP_IGNORECASE, VT_BOOL, FALSE);
    return TRUE;
}

CString SECEditRegExp::GetPattern()
{
    CString pattern;
    m_regExp.GetProperty(DISPID_REGEXP_PATTERN, VT_BSTR, &pattern);
    return pattern;
}

void SECEditRegExp::SetPattern(const CString& pattern)
{
    m_regExp.SetProperty(DISPID_REGEXP_PATTERN, VT_BSTR, pattern.GetString());
}

BOOL SECEditRegExp::GetIgnoreCase()
{
    BOOL ignore = FALSE;
    m_regExp.GetProperty(DISPID_REGEXP_IGNORECASE, VT_BOOL, &ignore);
    return ignore;
}

void SECEditRegExp::SetIgnoreCase(BOOL ignore)
{
    m_regExp.SetProperty(DISPID_REGEXP_IGNORECASE, VT_BOOL, ignore);
}

namespace {

// The match collection of Execute on text.
COleDispatchDriver Execute(COleDispatchDriver& regExp, const CString& text)
{
    LPDISPATCH collection = nullptr;
    static const BYTE params[] = VTS_BSTR;
    regExp.InvokeHelper(DISPID_REGEXP_EXECUTE, DISPATCH_METHOD, VT_DISPATCH, &collection, params, text.GetString());
    // The driver takes ownership of the returned pointer and releases it when it is destroyed.
    return COleDispatchDriver(collection);
}

COleDispatchDriver Item(COleDispatchDriver& matches, LONG index)
{
    LPDISPATCH item = nullptr;
    static const BYTE params[] = VTS_I4;
    matches.InvokeHelper(DISPID_MATCHES_ITEM, DISPATCH_PROPERTYGET, VT_DISPATCH, &item, params, index);
    return COleDispatchDriver(item);
}

} // namespace

BOOL SECEditRegExp::Find(const CString& text, int& position, int& length, CString& match)
{
    // An empty pattern returns FALSE without running Execute.
    if (GetPattern().IsEmpty())
        return FALSE;
    COleDispatchDriver matches = Execute(m_regExp, text);
    LONG count = 0;
    matches.GetProperty(DISPID_MATCHES_COUNT, VT_I4, &count);
    if (count < 1)
        return FALSE;
    // Only item 0 is read; for example, pattern b+ on abbc gives position 1, length 2 and match
    // bb.
    COleDispatchDriver first = Item(matches, 0);
    LONG start = 0, matched = 0;
    first.GetProperty(DISPID_MATCH_VALUE, VT_BSTR, &match);
    first.GetProperty(DISPID_MATCH_FIRSTINDEX, VT_I4, &start);
    first.GetProperty(DISPID_MATCH_LENGTH, VT_I4, &matched);
    position = start;
    length = matched;
    return TRUE;
}

namespace {

ComPtr<IRegExpPositions> PositionsOf(const COleDispatchDriver& regExp)
{
    // With no object (Initialize not run, or failed) this gives an empty pointer, so callers fall
    // back to their defaults.
    if (!regExp.m_lpDispatch)
        return {};
    return ComPtr<IDispatch>(regExp.m_lpDispatch).As<IRegExpPositions>(IID_IRegExpPositions);
}

} // namespace

int SECEditRegExp::Positions(std::wstring_view text, int from, bool all, bool textGoesOn, RegExpStand stand,
                             std::vector<std::pair<int, int>>& matches, std::vector<std::pair<int, int>>* groups, bool* gaveUp)
{
    if (gaveUp)
        *gaveUp = false;
    const int end = static_cast<int>(text.size());
    if (!m_regExp.m_lpDispatch || GetPattern().IsEmpty())
        return end;
    const ComPtr<IRegExpPositions> positions = PositionsOf(m_regExp);
    if (!positions)
        return end;
    // Starts at the text's end, which is the value the header gives for a search that reached the
    // end.
    size_t resume = text.size();
    const int error = positions->Positions(text, static_cast<size_t>(std::max(from, 0)), all, true, textGoesOn, stand,
                                           resume, matches, groups);
    if (gaveUp)
        *gaveUp = error != 0;
    // Clamped to the text; for example, a resume of 500 on a 300-character text returns 300.
    return static_cast<int>(std::min(resume, text.size()));
}

std::wstring SECEditRegExp::Expand(std::wstring_view replacement, std::wstring_view subject, size_t matchStart, size_t matchLength,
                                   const std::vector<std::optional<std::wstring_view>>& groups)
{
    return ExpandRegExpReplacement(replacement, subject, matchStart, matchLength, groups);
}

int SECEditRegExp::GroupCount()
{
    const ComPtr<IRegExpPositions> positions = PositionsOf(m_regExp);
    return positions ? positions->GroupCount() : 0;
}

int SECEditRegExp::ContextBefore()
{
    const ComPtr<IRegExpPositions> positions = PositionsOf(m_regExp);
    return positions ? static_cast<int>(positions->ContextBefore()) : 0;
}

BOOL SECEditRegExp::GetPatternError(CString& reason, int& offset)
{
    const ComPtr<IRegExpPositions> positions = PositionsOf(m_regExp);
    std::wstring text;
    size_t at = 0;
    if (!positions || !positions->PatternError(text, at))
        return FALSE;
    reason = CString(text);
    offset = static_cast<int>(at);
    return TRUE;
}

BOOL SECEditRegExp::Find(const CString& text, int& position, int& length)
{
    CString match;
    return Find(text, position, length, match);
}

BOOL SECEditRegExp::Replace(CString& text, const CString& replacement, BOOL all)
{
    // Global is on just for this call and reset afterwards, so later Find calls still see only the
    // first match.
    m_regExp.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, all);
    CString result;
    static const BYTE params[] = VTS_BSTR VTS_BSTR;
    m_regExp.InvokeHelper(DISPID_REGEXP_REPLACE, DISPATCH_METHOD, VT_BSTR, &result, params, text.GetString(), replacement.GetString());
    m_regExp.SetProperty(DISPID_REGEXP_GLOBAL, VT_BOOL, FALSE);
    // Compares whole texts, so a replacement equal to its match, such as a replaced by a, reports
    // FALSE.
    const BOOL changed = result != text;
    text = result;
    return changed;
}
