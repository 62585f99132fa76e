/*
 * Implements undoable edit steps on an edit object: a single insert or delete command, composite
 * groups that run their members forward on redo and backward on undo, and a replace group that
 * keeps per-line data across a run. Execute and Unexecute both go through Run, which marks the
 * command as executing on the edit while it runs. Command text stays one byte per character until
 * a character above 0xFF arrives, and is then widened once. An insert command can absorb the next
 * insertion if that insertion starts where this one ends.
 */
#include "editor/EditCommand.h"

#include "editor/Edit.h"
#include "platform/base/StringFormat.h"

#include <algorithm>
#include <iterator>

using divuzura::foundation::CMvcCommand;

namespace {

// True when every character is at most 0xFF, so the cast to char loses nothing. An empty view
// gives true.
bool FitsInBytes(std::wstring_view text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t ch) { return static_cast<unsigned>(ch) <= 0xFF; });
}

} // namespace

// Starts again in the narrow form, so a new value that fits in bytes is stored one byte per
// character even if the old value was wide.
SECEditCommandText& SECEditCommandText::operator=(std::wstring_view text)
{
    m_narrow.clear();
    m_wide.clear();
    m_bWide = false;
    Append(text);
    return *this;
}

void SECEditCommandText::Append(std::wstring_view text)
{
    // Once the text is wide, Append never returns it to the narrow form. Only assignment resets
    // it.
    if (!m_bWide && FitsInBytes(text)) {
        if (m_narrow.empty())
            m_narrow.reserve(text.size()); // most texts come whole: no room to spare
        std::transform(text.begin(), text.end(), std::back_inserter(m_narrow), [](wchar_t ch) { return static_cast<char>(ch); });
        return;
    }
    if (!m_bWide) {
        // Each byte is read as unsigned char, so bytes 0x80 to 0xFF keep their code point. For
        // example, byte 0xE9 becomes L'\xE9' and not a negative value.
        m_wide.resize(m_narrow.size());
        std::transform(m_narrow.begin(), m_narrow.end(), m_wide.begin(), [](char ch) { return static_cast<wchar_t>(static_cast<unsigned char>(ch)); });
        m_narrow = {};
        m_bWide = true;
    }
    m_wide.append(text);
}

CString SECEditCommandText::Get() const
{
    if (m_bWide)
        return CString(std::wstring_view(m_wide));
    // Narrow text is widened into a temporary on each call, and the stored form stays as it is.
    std::wstring wide(m_narrow.size(), L'\0');
    std::transform(m_narrow.begin(), m_narrow.end(), wide.begin(), [](char ch) { return static_cast<wchar_t>(static_cast<unsigned char>(ch)); });
    return CString(std::wstring_view(wide));
}

UINT SECEditCommand::GetTypeID() const
{
    return SECEDIT_COMMAND;
}

void SECEditCommand::GetDescription(CString& text) const
{
    if (m_nKind == Insert)
        text = CString(FormatWide(L"Insert text having length %d at line %d, column %d", m_text.GetLength(), m_start.m_nLine, m_start.m_nCol));
    else
        text = CString(FormatWide(L"Delete text from line %d, column %d to line %d, column %d", m_start.m_nLine, m_start.m_nCol, m_end.m_nLine, m_end.m_nCol));
}

BOOL SECEditCommand::Run(bool insert)
{
    // Saves the command already executing, so a nested run puts it back afterwards instead of
    // clearing it.
    CMvcCommand* previous = m_pEdit->GetExecutingCommand();
    m_pEdit->SetExecutingCommand(this);
    const BOOL result = insert ? InsertText() : RemoveText();
    m_pEdit->SetExecutingCommand(previous);
    return result;
}

BOOL SECEditCommand::Execute()
{
    return Run(m_nKind == Insert);
}

BOOL SECEditCommand::Unexecute()
{
    // Undo runs the opposite operation: undoing an insert removes the text, and undoing a delete
    // puts it back.
    return Run(m_nKind != Insert);
}

BOOL SECEditCommand::InsertText()
{
    m_bTextPresent = TRUE;
    // InsertTextAt receives *this and may move m_start and m_end. This copy lets both the change
    // check and the rollback see the range as it was before.
    const SECEditLineColPair before(m_start, m_end);
    // The text's own length: a NUL character inside it is text too.
    const CString text = m_text.Get();
    const BOOL result = m_pEdit->InsertTextAt(*this, text, text.GetLength());
    CString inserted;
    // If the edit moved the range, the text is read back from the buffer, so later removal and
    // merging use what was actually stored there.
    if (result && (before.m_start != m_start || before.m_end != m_end) &&
        m_pEdit->GetText(inserted, m_start.m_nLine, m_start.m_nCol, m_end.m_nLine, m_end.m_nCol))
        m_text = inserted.view();
    if (!result) {
        // Refused: the text is as it was, and the step waits where it was to be tried again.
        static_cast<SECEditLineColPair&>(*this) = before;
        m_bTextPresent = FALSE;
    }
    return result;
}

BOOL SECEditCommand::RemoveText()
{
    m_bTextPresent = FALSE;
    // A delete built from a range alone reads its text on the first run so that undo can reinsert
    // it. If that read fails, the command is marked invalid, but the delete is still tried.
    if (m_text.IsEmpty()) {
        CString text;
        if (m_pEdit->GetText(text, m_start.m_nLine, m_start.m_nCol, m_end.m_nLine, m_end.m_nCol))
            m_text = text.view();
        else
            m_bValid = FALSE;
    }
    const BOOL result = m_pEdit->DeleteText(m_start.m_nLine, m_start.m_nCol, m_end.m_nLine, m_end.m_nCol);
    m_bTextPresent = !result;
    return result;
}

bool SECEditCommand::MergeFollowingInsertion(const SECEditCommand& next)
{
    if (m_nKind != Insert || next.m_nKind != Insert || !m_bTextPresent || next.Normalized().m_start != Normalized().m_end)
        return false;
    // An empty stored text stays empty, because RemoveText reads the whole range from the buffer
    // when its text is empty.
    if (!m_text.IsEmpty()) {
        CString typed = next.m_text.Get();
        const SECEditLineColPair n = next.Normalized();
        // If that buffer read fails, typed stays empty and nothing is appended.
        if (typed.IsEmpty())
            m_pEdit->GetText(typed, n.m_start.m_nLine, n.m_start.m_nCol, n.m_end.m_nLine, n.m_end.m_nCol);
        m_text.Append(typed.view());
    }
    m_end = next.Normalized().m_end;
    return true;
}

SECEditCompositeCommand::~SECEditCompositeCommand()
{
    // The group owns its members and deletes each one.
    for (CMvcCommand* command : m_commands)
        delete command;
}

UINT SECEditCompositeCommand::GetTypeID() const
{
    return SECEDIT_COMPOSITE_COMMAND;
}

BOOL SECEditCompositeCommand::Run(bool redo, const std::function<void()>& beforeEach)
{
    // beforeEach is called before every member run, including runs made during rollback.
    auto run = [&](CMvcCommand* command, bool forward) {
        if (beforeEach)
            beforeEach();
        return forward ? command->Execute() : command->Unexecute();
    };
    // A member that fails has the members before it taken back: the step is done whole or not at all.
    auto runAll = [&](auto first, auto last) {
        for (auto member = first; member != last; ++member) {
            if (run(*member, redo))
                continue;
            // Example: on redo over A, B, C, if C fails then B and A are unexecuted, in that
            // order. The results of the rollback are ignored.
            while (member != first)
                run(*--member, !redo);
            return FALSE;
        }
        return TRUE;
    };
    return redo ? runAll(m_commands.begin(), m_commands.end()) : runAll(m_commands.rbegin(), m_commands.rend());
}

// Sums text lengths through nested groups. Steps of any other type count as zero.
long long EditStepTextLength(const CMvcCommand& step)
{
    if (const auto* edit = dynamic_cast<const SECEditCommand*>(&step))
        return edit->GetTextLength();
    long long length = 0;
    if (const auto* group = dynamic_cast<const SECEditCompositeCommand*>(&step))
        for (const CMvcCommand* member : group->GetCommands())
            length += EditStepTextLength(*member);
    return length;
}

BOOL SECEditCompositeCommand::AreAllUndoable() const
{
    return std::all_of(m_commands.begin(), m_commands.end(), [](CMvcCommand* c) { return c->IsUndoable(); });
}

void SECEditCompositeCommand::NotifyEach(divuzura::foundation::ISubject* subject, divuzura::foundation::IObserver* observer)
{
    for (CMvcCommand* command : m_commands)
        observer->OnUpdate(subject, command);
}

bool SECEditCompositeCommand::Holds(const CMvcCommand* command) const
{
    for (CMvcCommand* member : m_commands) {
        if (member == command)
            return true;
        if (member->GetTypeID() == SECEDIT_COMPOSITE_COMMAND && static_cast<SECEditCompositeCommand*>(member)->Holds(command))
            return true;
    }
    return false;
}

BOOL SECEditCompositeCommand::CanAdd(CMvcCommand* command) const
{
    // Rejects null, the group itself, and any command already held at any depth of nesting.
    return command && command != this && !Holds(command);
}

BOOL SECEditCompositeCommand::Add(CMvcCommand* command)
{
    if (!CanAdd(command))
        return FALSE;
    m_commands.push_back(command);
    return TRUE;
}

void SECEditReplaceCommand::SetLines(int first, int oldLast, int newLast)
{
    m_nFirstLine = first;
    m_nOldLastLine = oldLast;
    m_nNewLastLine = newLast;
}

BOOL SECEditReplaceCommand::Run(bool redo, const std::function<void()>& beforeEach)
{
    // Per-line data is kept only when the replacement ends on the same line it replaced.
    if (m_nOldLastLine != m_nNewLastLine)
        return SECEditCompositeCommand::Run(redo, beforeEach);
    // Lines first through oldLast are copied before the run and merged back afterwards, even if
    // the run fails.
    const std::vector<SECEditItemData> kept = m_pEdit->CopyLineData(m_nFirstLine, m_nOldLastLine);
    const BOOL result = SECEditCompositeCommand::Run(redo, beforeEach);
    m_pEdit->MergeLineData(m_nFirstLine, kept);
    return result;
}
