#pragma once
// The regular-expression engine of the editor's text search: the editor's RegExp wrapper, asked
// where a pattern matches in a piece of text, with ^ and $ at line ends. Install() makes it the
// engine of every buffer's regular-expression search.

#include "editor/EditBuffer.h"
#include "editor/EditRegExp.h"

class SECEditRegExpSearch : public IEditRegexSearch {
public:
    static void Install();

    // False without the object or for a pattern that does not compile.
    bool Compile(const CString& pattern, bool matchCase) override;
    int Search(const wchar_t* text, int length, int from, bool all, bool textGoesOn, EditSearchStands stands,
               std::vector<EditMatch>& matches, EditMatchGroups* groups) override;
    int ContextBefore() override;
    bool GaveUp() const override { return m_gaveUp; }

private:
    SECEditRegExp m_regExp;
    std::vector<std::pair<int, int>> m_found;
    bool m_gaveUp = false;
};
