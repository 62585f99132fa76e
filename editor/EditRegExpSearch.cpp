/*
 * Adapts SECEditRegExp to the buffer's IEditRegexSearch. Install registers a factory that makes
 * fresh instances, and Compile recreates the object and sets its pattern and case. Search then
 * maps the stands, runs Positions into m_found and appends the results to the caller's matches.
 */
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
        CString reason;
        int offset = 0;
        return !m_regExp.GetPatternError(reason, offset);
    } catch (CException* error) {
        error->Delete();
        return false;
    }
}

int SECEditRegExpSearch::Search(const wchar_t* text, int length, int from, bool all, bool textGoesOn, EditSearchStands stands,
                                std::vector<EditMatch>& matches, EditMatchGroups* groups)
{
    m_found.clear();
    // groups may already hold spans from earlier calls, so only the spans this call adds are
    // checked.
    const size_t spansBefore = groups ? groups->spans.size() : 0;
    const RegExpStand stand = stands == EditSearchStands::AtFrom ? RegExpStand::AtFrom
        : stands == EditSearchStands::AfterEmptyMatch              ? RegExpStand::AfterEmptyMatch
                                                                   : RegExpStand::BeforeFrom;
    const int resume = m_regExp.Positions(std::wstring_view(text, length), from, all, textGoesOn, stand, m_found,
                                          groups ? &groups->spans : nullptr, &m_gaveUp);
    if (groups) {
        groups->perMatch = m_regExp.GroupCount();
        if (groups->spans.size() - spansBefore != m_found.size() * groups->perMatch) { // never expected from the engine
            // On a mismatch the added spans are dropped, no matches are appended, and the whole
            // text counts as searched.
            groups->spans.resize(spansBefore);
            return length;
        }
    }
    for (const auto& [start, matched] : m_found)
        matches.push_back({ start, matched });
    return resume;
}

int SECEditRegExpSearch::ContextBefore()
{
    return m_regExp.ContextBefore();
}
