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

void SECEditRegExpSearch::Search(const wchar_t* text, int length, int from, bool all, bool groups, std::vector<EditMatch>& matches)
{
    m_found.clear();
    m_groups.clear();
    m_regExp.Positions(std::wstring_view(text, length), from, all, m_found, groups ? &m_groups : nullptr);
    const size_t perMatch = groups ? static_cast<size_t>(m_regExp.GroupCount()) : 0;
    if (m_groups.size() != perMatch * m_found.size())
        return; // never expected from the engine
    for (size_t i = 0; i < m_found.size(); ++i) {
        const auto [start, matched] = m_found[i];
        if (start < 0 || matched < 0 || start + matched > length)
            continue;
        EditMatch match { start, matched, {} };
        match.groups.assign(m_groups.begin() + i * perMatch, m_groups.begin() + (i + 1) * perMatch);
        matches.push_back(std::move(match));
    }
}
