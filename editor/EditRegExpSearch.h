#pragma once
// The regular-expression engine of the editor's text search: the editor's RegExp wrapper, asked
// where a pattern matches in a piece of text, with ^ and $ at line ends. Install() makes it the
// engine of every buffer's regular-expression search.

#include "editor/EditBuffer.h"
#include "editor/EditRegExp.h"

class SECEditRegExpSearch : public IEditRegexSearch {
public:
    static void Install();

    bool Compile(const CString& pattern, bool matchCase) override;
    // An invalid pattern matches nothing.
    void Search(const wchar_t* text, int length, int from, bool all, std::vector<EditMatch>& matches,
                EditMatchGroups* groups) override;

private:
    SECEditRegExp m_regExp;
    std::vector<std::pair<int, int>> m_found;
};
