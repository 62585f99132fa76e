#pragma once
// SECEditRegExp: regular-expression search and replacement for the editor's find and replace,
// driving the script runtime's "VBScript.RegExp" object by its dispatch ids. Without the
// object (Initialize fails) regular expressions are unavailable.

#include "platform/com/DispatchDriver.h"
#include "platform/script/RegExpObject.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ISECEditRegExp {
public:
    virtual ~ISECEditRegExp() = default;
    // Creates the object: not global, multi-line, matching case; FALSE when there is none.
    virtual BOOL Initialize() = 0;
    virtual CString GetPattern() = 0;
    virtual void SetPattern(const CString& pattern) = 0;
    virtual BOOL GetIgnoreCase() = 0;
    virtual void SetIgnoreCase(BOOL ignore) = 0;
    // The first match in text: its zero-based position, length and text; FALSE for none or an
    // empty pattern.
    virtual BOOL Find(const CString& text, int& position, int& length, CString& match) = 0;
    virtual BOOL Find(const CString& text, int& position, int& length) = 0;
    // Replaces the first match (all: every match) in text; TRUE when the text changed.
    virtual BOOL Replace(CString& text, const CString& replacement, BOOL all) = 0;
};

class SECEditRegExp : public ISECEditRegExp {
public:
    BOOL Initialize() override;
    CString GetPattern() override;
    void SetPattern(const CString& pattern) override;
    BOOL GetIgnoreCase() override;
    void SetIgnoreCase(BOOL ignore) override;
    BOOL Find(const CString& text, int& position, int& length, CString& match) override;
    BOOL Find(const CString& text, int& position, int& length) override;
    BOOL Replace(CString& text, const CString& replacement, BOOL all) override;
    // Appends the first match in text that starts at from or later (every such match when all) as
    // (position, length), found in one run of the object over the text (what lies before from is
    // context; a line end is one unit for ^, $ and empty matches, none of which falls inside a CR
    // LF), with no copy of it and no object per match; with groups, also each match's groups,
    // GroupCount() a match ((-1, 0) when unset). stand tells where the search of the whole text
    // stands at from (\G, and after an empty match).
    // With textGoesOn the text is a window of a longer one: the search stops before the first
    // match that what follows could change. Returns where a search must go on (text.size() when
    // it reached the end). An empty or invalid pattern matches nothing. A search that has run a
    // while stops at the next place it tries, which it returns, so that its caller may paint
    // before it goes on. Where the pattern needs too much backtracking, the search ends: gaveUp,
    // when given, is set, and the place is returned.
    int Positions(std::wstring_view text, int from, bool all, bool textGoesOn, RegExpStand stand,
                  std::vector<std::pair<int, int>>& matches, std::vector<std::pair<int, int>>* groups = nullptr,
                  bool* gaveUp = nullptr);
    int GroupCount();
    // How many characters before its start a search may look at.
    int ContextBefore();
    // FALSE for a valid pattern; else TRUE with the engine's reason and where in the pattern it is.
    BOOL GetPatternError(CString& reason, int& offset);
    // The text Replace puts in place of the match subject[matchStart, + matchLength) with the groups
    // (in the pattern's order, nullopt when unset): $&, $`, $', $n, $nn and $$ expanded.
    static std::wstring Expand(std::wstring_view replacement, std::wstring_view subject, size_t matchStart, size_t matchLength,
                               const std::vector<std::optional<std::wstring_view>>& groups);

private:
    COleDispatchDriver m_regExp;
};
