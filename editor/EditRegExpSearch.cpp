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

void SECEditRegExpSearch::Search(const wchar_t* text, int length, int from, bool all, std::vector<EditMatch>& matches,
                                 EditMatchGroups* groups)
{
    m_found.clear();
    const size_t spansBefore = groups ? groups->spans.size() : 0;
    m_regExp.Positions(std::wstring_view(text, length), from, all, m_found, groups ? &groups->spans : nullptr);
    if (groups) {
        groups->perMatch = m_regExp.GroupCount();
        if (groups->spans.size() - spansBefore != m_found.size() * groups->perMatch) { // never expected from the engine
            groups->spans.resize(spansBefore);
            return;
        }
    }
    for (const auto& [start, matched] : m_found)
        matches.push_back({ start, matched });
}
