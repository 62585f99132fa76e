#include "editor/EditRegExpSearch.h"

void SECEditRegExpSearch::Install()
{
    SetEditRegexFactory([] { return std::make_unique<SECEditRegExpSearch>(); });
}

bool SECEditRegExpSearch::Compile(const CString& pattern, bool matchCase)
{
    try {
        if (!m_regExp.Initialize())
            return false;
        m_regExp.SetPattern(pattern);
        m_regExp.SetIgnoreCase(!matchCase);
        return true;
    } catch (CException* error) {
        error->Delete();
        return false;
    }
}

bool SECEditRegExpSearch::Search(const wchar_t* text, int length, int& matchStart, int& matchLength)
{
    std::vector<std::pair<int, int>> found;
    m_regExp.Positions(std::wstring_view(text, length), false, found);
    if (found.empty() || found.front().first < 0 || found.front().first + found.front().second > length)
        return false;
    matchStart = found.front().first;
    matchLength = found.front().second;
    return true;
}

void SECEditRegExpSearch::SearchAll(const wchar_t* text, int length, std::vector<std::pair<int, int>>& matches)
{
    m_regExp.Positions(std::wstring_view(text, length), true, matches);
}
