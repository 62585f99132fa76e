/*
 * Holds an editable text as a buffer, together with its undo history, language settings, font,
 * per-line item data and per-line colour caches. Insertions, deletions and replacements go through
 * InsertTextAt, DeleteText and ReplaceText. These widen an edit so that it never splits or forms a
 * CR LF pair, refuse an edit that makes a line wider than the allowed display width, and log the
 * step as a command. The history is an MvcTransactionModel. Grouping and Attempt collect several
 * steps into one, and a save-point pointer compared with the newest step tells whether the text
 * differs from the saved one. Logged or executed commands come back through OnUpdate. ApplyCommand
 * then shifts the per-line arrays, which stay parallel to the buffer's lines, before observers are
 * told.
 */
#include "editor/Edit.h"

#include "editor/EditFontSizeDlg.h"

#include "platform/base/Archive.h"
#include "platform/base/LineBreaks.h"
#include "platform/base/MulDiv.h"
#include "platform/sys/CodePage.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string_view>

using divuzura::foundation::CMvcCommand;
using divuzura::foundation::IID_IObserver;
using divuzura::foundation::MvcTransactionModel;

namespace {

// A save point that no command can equal: the text differs from every saved state.
CMvcCommand* NeverSaved()
{
    // A function-local static is built on the first call and has a single address for the whole
    // run.
    static SECEditCompositeCommand marker;
    return &marker;
}

// Inserts count empty slots at index (clamped to the end).
template <typename Slots>
void InsertEmptySlots(Slots& slots, size_t index, int count)
{
    // Example: slots [a,b,c], index 1, count 2. The resize gives [a,b,c,_,_], and the rotate moves
    // the two new slots to give [a,_,_,b,c].
    if (count <= 0)
        return;
    index = std::min(index, slots.size());
    slots.resize(slots.size() + count);
    std::rotate(slots.begin() + index, slots.end() - count, slots.end());
}

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

} // namespace

IMPLEMENT_DYNAMIC(SECEdit, CObject)

SECEdit::SECEdit() = default;

SECEdit::~SECEdit()
{
    // An open edit group is owned here. The model stops observing its config before releasing its
    // reference.
    delete m_pGroup;
    if (m_pLangConfig) {
        m_pLangConfig->RemoveObserver(Self());
        m_pLangConfig->Release();
    }
}

bool SECEdit::QueryGuid(GUID_REF guid, void** object)
{
    // The GUID is compared by address, so only the IID_IObserver object itself matches.
    if (&guid == &IID_IObserver) {
        *object = Self();
        return true;
    }
    return MvcTransactionModel::QueryGuid(guid, object);
}

int SECEdit::TabSize() const
{
    // Without a config a tab is 4 columns wide. A size of zero or below becomes 1, so every modulo
    // and division by the tab size has a nonzero divisor.
    const int size = m_pLangConfig ? m_pLangConfig->GetTabSize() : 4;
    return size > 0 ? size : 1;
}

void SECEdit::SendToObservers(IMessage* message)
{
    UpdateAllObservers(Self(), message);
}

// ---- content and language ------------------------------------------------------------------

BOOL SECEdit::InitializeContent(const CString& language)
{
    const BOOL result = SetLanguage(language);
    // When the language is unknown, the content is left untouched and FALSE is returned.
    return result ? ResetContent() : result;
}

BOOL SECEdit::ResetContent()
{
    // If no "Default" config exists either, m_pLangConfig stays null, and the methods that read it
    // check for that.
    if (!m_pLangConfig)
        SetLanguage(L"Default");
    m_bReadOnly = FALSE;
    m_nMaxLineLength = DefaultMaxLineLength;
    // The save point is cleared and modified is set to FALSE before ResetUndo, so the empty
    // history stands for the new empty text.
    m_pSavePoint = nullptr;
    m_bModified = FALSE;
    ResetUndo();
    // Fresh arrays rather than emptied ones: those of a large text give their memory back.
    m_itemData = decltype(m_itemData)(1);
    m_flagCountsStale = true;
    m_pBuffer = CreateBuffer();
    m_pBuffer->Clear();
    NoteTextChange({}, true);
    CreateFontInfoFromConfig();
    m_lineColors = decltype(m_lineColors)(1);
    m_partColored.clear();
    m_nFirstStaleLine = 0;
    m_comments.RemoveAll();
    SECEditMsg message(SECEDIT_INIT_CONTROLLER);
    message.AddRef();
    SendToObservers(&message);
    return TRUE;
}

void SECEdit::AttachLangConfig(ISECEditLangConfig* config)
{
    // The new config gets its reference before the old one is released, so attaching the same
    // config again never drops its count to zero in between.
    if (config)
        config->AddRef();
    if (m_pLangConfig) {
        m_pLangConfig->RemoveObserver(Self());
        m_pLangConfig->Release();
    }
    m_pLangConfig = config;
    if (m_pLangConfig)
        m_pLangConfig->AddObserver(Self());
}

BOOL SECEdit::SetLanguage(const CString& name)
{
    SECEditLangConfig* config = SECEditLangConfig::GetConfig(name);
    if (!config)
        return FALSE;
    AttachLangConfig(config);
    SECEditMsg message(SECEDIT_INVALIDATE_COLORING);
    message.AddRef();
    // Going through OnUpdate drops every cached colour and rebuilds the font info from the new
    // config.
    OnUpdate(m_pLangConfig, &message);
    return TRUE;
}

void SECEdit::SetFontInfo(std::unique_ptr<SECEditFontInfo> info)
{
    // A null info keeps the current font, but observers still get the font update.
    if (info && info.get() != m_pFontInfo.get())
        m_pFontInfo = std::move(info);
    SECEditMsg message(SECEDIT_FONT_UPDATE);
    message.AddRef();
    OnUpdate(this, &message);
}

void SECEdit::CreateFontInfoFromConfig()
{
    auto info = CreateFontInfo();
    if (m_pLangConfig) {
        info->m_strFaceName = m_pLangConfig->GetFaceName();
        info->m_nPointSize = m_pLangConfig->GetSize();
        // The weights 700 and 400 are the GDI bold and normal weights.
        info->m_nWeight = m_pLangConfig->GetBold() ? 700 : 400;
        info->m_bItalic = m_pLangConfig->GetItalic();
        // A negative height asks GDI for the character height in pixels, computed as points × dpi
        // / 72. For example, 10 pt at 96 dpi gives MulDiv(10, 96, 72) = 13, so the height is -13.
        info->m_nHeight = -MulDiv(info->m_nPointSize, ::GetDeviceCaps(info->GetInfoDC(), LOGPIXELSY), 72);
        info->Build(GetWhitespaceChar(TRUE));
    }
    // Without a config the font info keeps whatever CreateFontInfo set.
    m_pFontInfo = std::move(info);
}

int SECEdit::ShowFontDialog()
{
    // Returns 0 when there is nothing to show or the dialog is cancelled, and 1 once the config
    // has been changed.
    if (!m_pLangConfig || !m_pFontInfo || m_pFontInfo->GetFontCount() == 0)
        return 0;
    LOGFONTW font {};
    m_pFontInfo->GetTextFont()->GetLogFont(&font);
    // The character set is taken from the OEM code page.
    font.lfCharSet = static_cast<BYTE>(CharSetOfCodePage(GetOEMCP()));
    SECEditFontSizeDlg dialog;
    dialog.SetConfig(m_pLangConfig, &font);
    if (dialog.DoModal() != IDOK)
        return 0;
    dialog.Apply(m_pLangConfig);
    SECEditMsg message(SECEDIT_FONT_UPDATE);
    message.AddRef();
    // The update goes out through the config. This model is one of its observers, registered in
    // AttachLangConfig.
    m_pLangConfig->Notify(nullptr, &message);
    return 1;
}

int SECEdit::GetTabStopWidth(const SECEditFontInfo& font) const
{
    // With visible whitespace, a tab stop is tab-1 blanks plus the marker. For example, tab 4,
    // blank 8 and marker 10 give 3×8+10 = 34 pixels instead of 32.
    if (m_pLangConfig && m_pLangConfig->GetShowWhitespace())
        return (TabSize() - 1) * font.m_nBlankWidth + font.m_nTabMarkerWidth;
    return TabSize() * font.m_nBlankWidth;
}

void SECEdit::SetText(const wchar_t* text, int length)
{
    ResetContent();
    InsertionKeptWhole asLoaded(*this);
    if (text)
        InsertText(0, 0, text, length);
    // The load itself cannot be undone: the history is cleared after the insertion, and the text
    // is then marked modified.
    ResetUndo();
    SetModified(TRUE);
}

void SECEdit::GetAllText(CString& text)
{
    text.Empty();
    // To the very end: a carriage return inside the last line ends its length, not the text.
    const int last = GetLastLine();
    // GetLastLine below zero leaves the text empty.
    if (last >= 0)
        GetText(text, 0, 0, last, m_pBuffer->GetLineLengthWithEnd(last));
}

void SECEdit::Serialize(CArchive& archive)
{
    SerializeText(archive);
    SerializeLanguage(archive);
}

void SECEdit::SerializeText(CArchive& archive)
{
    CString text;
    if (archive.IsStoring()) {
        GetAllText(text);
        archive << text;
    } else {
        archive >> text;
        SetText(text);
    }
    // Both storing and loading end with a cleared history whose top is the save point, so the
    // model counts as unmodified.
    ResetUndo();
    // The text now equals the archive: that is the saved state.
    m_pSavePoint = PeekUndo();
    m_bModified = FALSE;
}

void SECEdit::SerializeLanguage(CArchive& archive)
{
    if (archive.IsStoring()) {
        // Without a config the name "Default" is stored, which ResetContent also falls back to.
        archive << (m_pLangConfig ? m_pLangConfig->GetName() : CString(L"Default"));
    } else {
        CString name;
        archive >> name;
        SetLanguage(name);
    }
}

// ---- undo --------------------------------------------------------------------------------

// An unmodified text is the saved state, which an empty history then stands for.
void SECEdit::ResetUndo()
{
    // UpdateModified compares the newest step with m_pSavePoint. For a modified text the marker
    // never matches, while for an unmodified one null matches the empty history.
    m_pSavePoint = IsModified() ? NeverSaved() : nullptr;
    Reset();
}

// Keeps the save point pointing at a step that still exists, so that a later command made at a
// freed step's address, or an undo back over a step that fell off the history, never passes for
// the saved text.
void SECEdit::OnDiscard(CMvcCommand* command, BOOL done)
{
    // Once the saved text is out of reach, it stays out of reach.
    if (m_pSavePoint == NeverSaved())
        return;
    if (done) {
        // The empty history now stands for the text after this step.
        m_pSavePoint = m_pSavePoint == command ? nullptr : m_pSavePoint ? m_pSavePoint : NeverSaved();
    } else if (m_pSavePoint == command) {
        // An undone step that is discarded was the save point, so the saved text can no longer be
        // redone to.
        m_pSavePoint = NeverSaved();
    }
}

void SECEdit::UpdateModified()
{
    m_bModified = PeekUndo() != m_pSavePoint;
}

LONG SECEdit::Log(CMvcCommand* command)
{
    // While a group is open, commands collect in the group rather than the history. Modified is
    // updated only when the group itself is logged.
    if (m_bGroupOpen && m_pGroup) {
        // A command the group refuses is the group itself or already one of its members: the
        // group owns it either way.
        m_pGroup->Add(command);
        return 1;
    }
    // UpdateModified runs after every logged step, because the newest step may now differ from the
    // save point.
    const LONG result = MvcTransactionModel::Log(command);
    UpdateModified();
    return result;
}

CMvcCommand* SECEdit::Undo()
{
    // Any open group is closed first, so that it becomes one step that this undo takes back whole.
    GroupEdits(FALSE);
    CMvcCommand* command = MvcTransactionModel::Undo();
    UpdateModified();
    return command;
}

CMvcCommand* SECEdit::Redo()
{
    GroupEdits(FALSE);
    CMvcCommand* command = MvcTransactionModel::Redo();
    UpdateModified();
    return command;
}

void SECEdit::GroupEdits(BOOL open)
{
    if (open) {
        // Opening a group closes and logs the one already open.
        GroupEdits(FALSE);
        m_pGroup = new SECEditCompositeCommand;
        m_bGroupOpen = TRUE;
        return;
    }
    if (!m_pGroup)
        return;
    m_bGroupOpen = FALSE;
    SECEditCompositeCommand* group = std::exchange(m_pGroup, nullptr);
    // An empty group, or one the history refuses because Log returns 0, is deleted here because
    // nothing else owns it.
    if (group->GetCount() == 0 || !Log(group))
        delete group;
}

// The step becomes the open group, so every edit made during the attempt collects in it. The outer
// group and its flag are saved, and Close puts them back.
SECEdit::Attempt::Attempt(SECEdit& edit, SECEditCompositeCommand* step)
    : m_edit(edit), m_step(step ? step : new SECEditCompositeCommand), m_outer(std::exchange(edit.m_pGroup, m_step)),
      m_outerOpen(std::exchange(edit.m_bGroupOpen, TRUE))
{
}

SECEdit::Attempt::~Attempt()
{
    // An attempt that is neither kept nor reverted is reverted when it goes out of scope, which
    // undoes every edit it collected.
    if (!m_closed)
        Revert();
}

std::unique_ptr<SECEditCompositeCommand> SECEdit::Attempt::Close()
{
    m_closed = true;
    // A group closed inside the attempt (an undo, which closes any) was logged by its closing.
    const bool stillOpen = m_edit.m_pGroup == m_step;
    m_edit.m_pGroup = m_outer;
    m_edit.m_bGroupOpen = m_outerOpen;
    return std::unique_ptr<SECEditCompositeCommand>(stillOpen ? m_step : nullptr);
}

void SECEdit::Attempt::Keep()
{
    if (m_closed)
        return;
    std::unique_ptr<SECEditCompositeCommand> step = Close();
    // An empty step is destroyed by the unique_ptr, not logged.
    if (step && step->GetCount() > 0)
        m_edit.Log(step.release());
}

void SECEdit::Attempt::Revert()
{
    if (m_closed)
        return;
    std::unique_ptr<SECEditCompositeCommand> step = Close();
    if (!step || step->GetCount() == 0)
        return;
    // The collected edits are undone in the buffer. The step is never logged, and the unique_ptr
    // deletes it.
    m_edit.UnexecuteStep(*step);
    m_edit.UpdateModified();
}

BOOL SECEdit::RunStep(CMvcCommand& command, bool redo)
{
    // Without a pace callback, or for a step with less text than PacedStepLength, the step runs
    // directly. A composite step passes the callback on to its members, and a single step calls it
    // once first.
    if (!m_pace || EditStepTextLength(command) < PacedStepLength)
        return redo ? command.Execute() : command.Unexecute();
    if (auto* group = dynamic_cast<SECEditCompositeCommand*>(&command))
        return group->Run(redo, m_pace);
    m_pace();
    return redo ? command.Execute() : command.Unexecute();
}

void SECEdit::AppendToLastStep(CMvcCommand* command, BOOL newFirst)
{
    GroupEdits(FALSE);
    // The newest history step is taken off and logged again, together with the new command, as one
    // group. With newFirst the new command comes first in the group.
    CMvcCommand* last = PopHistory();
    if (!last) {
        Log(command);
        return;
    }
    auto* group = new SECEditCompositeCommand;
    group->Add(newFirst ? command : last);
    group->Add(newFirst ? last : command);
    Log(group);
}

BOOL SECEdit::MergeLastInsertion(SECEditCommand& previous)
{
    auto* newest = dynamic_cast<SECEditCommand*>(PeekUndo());
    // Merging happens only when the newest step is a different SECEditCommand and previous accepts
    // it.
    if (!newest || newest == &previous || !previous.MergeFollowingInsertion(*newest))
        return FALSE;
    PopHistory();
    // Once merged into previous, the newest step is popped and freed.
    delete newest;
    UpdateModified();
    return TRUE;
}

SECEditCommand* SECEdit::CreateInsertCommand(const SECEditLineColPair& range)
{
    // During undo or redo, the insertion belongs to the executing command and no new step is
    // logged. If that command is not an SECEditCommand, the result is null and InsertTextAt
    // returns FALSE.
    if (m_pExecuting)
        return dynamic_cast<SECEditCommand*>(m_pExecuting);
    auto* command = new SECEditCommand(this, SECEditCommand::Insert);
    // Only the range part of the command is assigned.
    static_cast<SECEditLineColPair&>(*command) = range;
    Log(command);
    return command;
}

// ---- text access -------------------------------------------------------------------------

int SECEdit::GetLineLength(int line)
{
    return m_pBuffer ? m_pBuffer->GetLineLength(line) : -1;
}

BOOL SECEdit::GetText(CString& text, int startLine, int startCol, int endLine, int endCol)
{
    return m_pBuffer && m_pBuffer->GetText(text, startLine, startCol, endLine, endCol);
}

int SECEdit::GetLinePointer(const wchar_t*& text, int startLine, int startCol, int endLine, int endCol)
{
    text = nullptr;
    return m_pBuffer ? m_pBuffer->GetTextPointer(text, startLine, startCol, endLine, endCol) : -1;
}

int SECEdit::GetLineText(int line, CString& text, const wchar_t*& chars)
{
    const int length = GetLineLength(line);
    chars = nullptr;
    if (length < 0)
        return -1;
    // Where the buffer cannot give one pointer over the whole line, the line is copied into text,
    // and chars points into that copy for as long as text lives.
    if (GetLinePointer(chars, line, 0, line, length) < 0) {
        if (!GetText(text, line, 0, line, length))
            return -1;
        chars = text.GetString();
    }
    return length;
}

int SECEdit::CopyLineText(int line, CString& text)
{
    const wchar_t* chars = nullptr;
    const int length = GetLineText(line, text, chars);
    // A pointer into the buffer is copied, so text always owns the characters when this returns.
    if (length >= 0 && chars != text.GetString())
        text = CString(std::wstring_view(chars, length));
    return length;
}

int SECEdit::Find(int startLine, int startCol, int& line, int& column, const EditFindRequest& request, int stopLine, int stopCol,
                  bool* empty, const std::function<bool()>& keepGoing)
{
    return m_pBuffer ? m_pBuffer->Find(startLine, startCol, line, column, request, stopLine, stopCol, empty, keepGoing) : 0;
}

BOOL SECEdit::IsValidPosition(int line, int column, BOOL any)
{
    // With any set, every position passes unchecked.
    if (any)
        return TRUE;
    if (line < 0 || line > GetLastLine() || column < 0)
        return FALSE;
    // A column equal to the line length is valid; it is the line's end.
    return column <= GetLineLength(line);
}

int SECEdit::ValidateColumn(int line, int column, BOOL any)
{
    return IsValidPosition(line, column, any) ? column : -1;
}

int SECEdit::GetIndentLength(int line)
{
    int indent = 0;
    // Each piece adds its leading blanks. The lambda returns true only for a piece that is all
    // blanks, so "\t  x" gives an indent of 3.
    ForEachLinePiece(line, 0, std::max(GetLineLength(line), 0), [&](const wchar_t* chars, int count, int) {
        const int blanks = static_cast<int>(std::find_if_not(chars, chars + count, IsBlank) - chars);
        indent += blanks;
        return blanks == count;
    });
    return indent;
}

BOOL SECEdit::IsLineBlank(int line)
{
    const int length = GetLineLength(line);
    // An empty line, or a missing one whose length is -1, counts as blank.
    return length <= 0 || GetIndentLength(line) == length;
}

// ---- columns and tabs --------------------------------------------------------------------

int SECEdit::ConvertColumn(int column, int mode, const wchar_t* text, int length, int* displayColumn) const
{
    const int tab = TabSize();
    const bool hasTab = text && std::find(text, text + length, L'\t') != text + length;
    if (tab == 1 || !hasTab) {
        // Without tabs, display and character columns are equal. Mode 0 passes the column through
        // unclamped, while the reverse mode clamps it to 0..length.
        const int result = mode == 0 ? column : std::clamp(column, 0, length);
        if (mode != 0 && displayColumn)
            *displayColumn = result;
        return result;
    }
    if (mode == 0) {
        const int end = std::clamp(column, 0, length);
        int display = 0;
        for (int i = 0; i < end; ++i)
            display += text[i] == L'\t' ? tab - display % tab : 1;
        return display;
    }
    int display = 0;
    for (int i = 0; i < length; ++i) {
        if (display == column)
            return i;
        const int width = text[i] == L'\t' ? tab - display % tab : 1;
        // A display column inside a tab's width maps to the tab and reports the tab's start. For
        // example, display 2 in "a\tb" with tab 4 falls in [1,4) and gives character 1, with
        // displayColumn set to 1.
        if (column > display && column < display + width) {
            if (displayColumn)
                *displayColumn = display;
            return i;
        }
        display += width;
    }
    if (display == column)
        return length;
    // A column past the end gives the line length, and displayColumn gets the line's full display
    // width.
    if (displayColumn)
        *displayColumn = display;
    return length;
}

int SECEdit::ConvertLineColumn(int column, int mode, int line, int* displayColumn)
{
    // The line is clamped to the last line, so a line past the end reads the last one.
    line = std::min(line, GetLastLine());
    const int tab = TabSize();
    // In mode 0 with a valid column and a real tab size, the line is counted in pieces without
    // being copied.
    if (mode == 0 && column >= 0 && column <= GetLineLength(line) && tab > 1) {
        // The display column of a place in the line counts the text before it alone, read in pieces.
        return DisplayColumns(line, column, tab);
    }
    CString copy;
    const wchar_t* chars = nullptr;
    const int length = GetLineText(line, copy, chars);
    return ConvertColumn(column, mode, chars, std::max(length, 0), displayColumn);
}

int SECEdit::GetBlanksToNextTab(const SECEditLineCol& position)
{
    const int display = ConvertLineColumn(position.m_nCol, 0, position.m_nLine, nullptr);
    // For example, with tab 4 at display column 6 there are 4 - 6 % 4 = 2 blanks to the next stop.
    return TabSize() - display % TabSize();
}

CString SECEdit::GetIndentText(int columns, const SECEditLineCol& position, BOOL honourReplaceTabs)
{
    if (columns <= 0)
        return {};
    const int tab = TabSize();
    const int display = ConvertLineColumn(position.m_nCol, 0, position.m_nLine, nullptr);
    const int toNextStop = tab - display % tab;
    // Blanks are used when tabs are to be replaced, or when the columns do not even reach the next
    // stop. Otherwise one tab reaches the stop, then whole tabs and blanks follow. For example,
    // with tab 4, display 2 and 9 columns, the result is a tab to 4, one tab to 8 and 3 blanks,
    // ending at 11.
    if ((honourReplaceTabs && m_pLangConfig && m_pLangConfig->GetReplaceTabs()) || columns < toNextStop)
        return CString(L' ', columns);
    CString indent(L'\t');
    int left = columns - toNextStop;
    indent += CString(L'\t', left / tab);
    indent += CString(L' ', left % tab);
    return indent;
}

CString SECEdit::TabText(const SECEditLineCol& position)
{
    if (m_pLangConfig && m_pLangConfig->GetReplaceTabs())
        return CString(L' ', GetBlanksToNextTab(position));
    return CString(L"\t");
}

BOOL SECEdit::InsertTab(int line, int column)
{
    const CString text = TabText({ line, column });
    return InsertText(line, column, text, text.GetLength());
}

// The columns at which a line wider than the maximum is broken so that every piece fits: where a
// piece reaches the maximum display column. One pass over the line, however many pieces it makes.
std::vector<int> SECEdit::BreakColumns(int line)
{
    std::vector<int> breaks;
    CString copy;
    const wchar_t* text = nullptr;
    const int length = GetLineText(line, copy, text);
    // Each character takes at most a tab stop of width, so when length × tab fits within the
    // maximum no break is needed, and the line is not scanned.
    if (length <= 0 || static_cast<long long>(length) * TabSize() <= m_nMaxLineLength)
        return breaks;
    const int tab = TabSize();
    for (int start = 0; start < length;) {
        // Each piece is measured from display column 0, because it will start a line of its own.
        int display = 0;
        int i = start;
        for (; i < length; ++i) {
            const int width = text[i] == L'\t' ? tab - display % tab : 1;
            // With a maximum of 4 and "abcdefghij", the breaks are at 4 and 8, and "ij" is left as
            // the part that fits.
            if (display + width > m_nMaxLineLength)
                break;
            display += width;
        }
        if (i >= length)
            break; // the rest fits
        if (i == start)
            break; // one character wider than the maximum
        breaks.push_back(i);
        start = i;
    }
    return breaks;
}

void SECEdit::NoteTextChange(const SECEditLineCol& start, bool linesMoved)
{
    // The version rises with every change. ApplyCommand discards a colour resume point taken at
    // another version.
    m_lastChange = { m_lastChange.version + 1, start, linesMoved };
}

int SECEdit::LineDisplayWidth(int line)
{
    const int length = GetLineLength(line);
    const int tab = TabSize();
    if (length <= 0 || static_cast<long long>(length) * tab <= m_nMaxLineLength)
        return std::max(length, 0); // a shorter line needs no exact count
    return DisplayColumns(line, length, tab);
}

int SECEdit::DisplayColumns(int line, int count, int tab)
{
    long long display = 0;
    ForEachLinePiece(line, 0, count, [&](const wchar_t* chars, int n, int) {
        for (int i = 0; i < n; ++i)
            display += chars[i] == L'\t' ? tab - display % tab : 1;
        return true;
    });
    // Counting is done in long long and clamped, so a very long line reports INT_MAX rather than
    // overflowing.
    return static_cast<int>(std::min<long long>(display, INT_MAX));
}

void SECEdit::WidenForKeptLines(const SECEditLineColPair& inserted, const wchar_t* text, int length)
{
    const long long tab = TabSize();
    // Before the insertion no line was wider than the maximum: a line kept whole is now at most as
    // much wider as the widest piece of the inserted text between its line ends.
    auto widestPiece = [&] {
        // Each piece is measured with a tab as a full stop, which bounds its width from above.
        const std::wstring_view pieces(text, length < 0 ? std::wcslen(text) : static_cast<size_t>(length));
        long long widest = 0, piece = 0;
        for (const wchar_t ch : pieces) {
            if (linebreak::IsBreakChar(ch))
                piece = 0;
            else
                widest = std::max(widest, piece += ch == L'\t' ? tab : 1);
        }
        return widest;
    };
    // With three lines or more, the middle lines consist of inserted pieces alone, so the maximum
    // grows to the widest piece.
    if (inserted.m_end.m_nLine - inserted.m_start.m_nLine > 1)
        m_nMaxLineLength = static_cast<int>(std::clamp<long long>(widestPiece(), m_nMaxLineLength, INT_MAX));
    // The first and last lines join inserted text with existing text, so each is measured, or
    // bounded, separately.
    for (const int line : { inserted.m_start.m_nLine, inserted.m_end.m_nLine }) {
        // A line of a million characters and more gets the bound, which costs no count of it.
        const int lineLength = GetLineLength(line);
        const long long width = lineLength <= KeptWholeLength ? LineDisplayWidth(line)
                                                              : std::min(m_nMaxLineLength + widestPiece(), lineLength * tab);
        // The clamp only ever raises m_nMaxLineLength, and never past INT_MAX.
        m_nMaxLineLength = static_cast<int>(std::clamp<long long>(width, m_nMaxLineLength, INT_MAX));
        if (inserted.m_end.m_nLine == inserted.m_start.m_nLine)
            break;
    }
}

long long SECEdit::WidthAllowed(int first, int last)
{
    // A line already wider than the maximum may keep its width. So may the width that ReplaceText
    // sets in m_widthAllowed for the lines it rewrites.
    long long allowed = std::max<long long>(m_nMaxLineLength, m_widthAllowed);
    for (int line = first; line <= last; ++line)
        allowed = std::max<long long>(allowed, LineDisplayWidth(line));
    return allowed;
}

bool SECEdit::LinesWithin(int first, int last, long long allowed)
{
    const long long tab = TabSize();
    for (int line = first; line <= last; ++line) {
        // Every character takes a column at least, and a tab no more than a stop.
        const long long length = GetLineLength(line);
        // Length alone already exceeding allowed is certainly too wide, and length × tab within
        // allowed certainly fits. Only lines between these bounds are counted column by column.
        if (length > allowed || (length * tab > allowed && DisplayColumns(line, static_cast<int>(length), static_cast<int>(tab)) > allowed))
            return false;
    }
    return true;
}

// Puts line breaks at the columns of one line, with one replacement of the line's text so that a
// very long line costs one pass.
void SECEdit::InsertLineBreaks(int line, const std::vector<int>& columns)
{
    CString copy;
    const wchar_t* text = nullptr;
    const int length = GetLineText(line, copy, text);
    if (length < 0 || columns.empty())
        return;
    std::wstring broken;
    // Capacity is reserved for the text plus one written line break per break column.
    broken.reserve(static_cast<size_t>(length) + linebreak::Written.size() * columns.size());
    int from = 0;
    for (int column : columns) {
        broken.append(text + from, text + column);
        broken.append(linebreak::Written);
        from = column;
    }
    broken.append(text + from, text + length);

    // The broken text goes in before the line's own, which then goes: the line never stands empty
    // between a lone CR before it and an LF after it, which would make them one line break.
    SECEditLineColPair at(line, 0, 0, 0);
    if (!m_pBuffer->InsertText(at, broken.c_str(), static_cast<int>(broken.size())))
        return;
    // After the insertion, at.m_end is where the line's original text now starts, and exactly
    // length characters of it are removed. Neither step is logged.
    m_pBuffer->DeleteText(SECEditLineColPair(at.m_end, SECEditLineCol(at.m_end.m_nLine, at.m_end.m_nCol + length)));
    NoteTextChange({ line, 0 }, true);
}

// ---- editing -----------------------------------------------------------------------------

BOOL SECEdit::InsertText(int line, int column, const wchar_t* text, int length)
{
    SECEditLineColPair range(line, column, 0, 0);
    return InsertTextAt(range, text, length);
}

SECEdit::TakenAlong SECEdit::LineBreakCharsTakenAlong(int from, int to, std::wstring_view text) const
{
    // The edit's range is widened one character at a time, at the start while that end needs it
    // and otherwise at the end. Each loop checks again, until neither end would split or form a CR
    // LF pair.
    const auto at = [this](int offset) { return m_pBuffer->GetCharAt(offset); };
    TakenAlong taken;
    for (;;) {
        const int start = from - taken.before, end = to + taken.after;
        // The first and last characters the edit puts in; where it puts none, those around it.
        const wchar_t first = taken.before > 0 ? at(start) : !text.empty() ? text.front() : at(to);
        const wchar_t last = taken.after > 0 ? at(end - 1) : !text.empty() ? text.back() : at(from - 1);
        const wchar_t before = at(start - 1), after = at(end);
        // Neither end inside a CR LF, no CR LF made or parted at either end, and none made by the
        // deletion before the insertion.
        if (linebreak::Inside(before, at(start)) || linebreak::Inside(before, first) || (start < end && linebreak::Inside(before, after)))
            ++taken.before;
        else if (linebreak::Inside(at(end - 1), after) || linebreak::Inside(last, after))
            ++taken.after;
        else
            return taken;
    }
}

BOOL SECEdit::ReplaceTakingAlong(int from, int to, std::wstring_view text, TakenAlong taken, SECEditLineColPair* placed)
{
    // The characters taken along are read from the buffer on both sides and wrapped around text.
    // The widened range is then replaced in one ReplaceText, so it is one step.
    const int start = from - taken.before, end = to + taken.after;
    std::wstring whole;
    whole.reserve(text.size() + taken.before + taken.after);
    for (int offset = start; offset < from; ++offset)
        whole += m_pBuffer->GetCharAt(offset);
    whole += text;
    for (int offset = to; offset < end; ++offset)
        whole += m_pBuffer->GetCharAt(offset);
    SECEditLineColPair range;
    if (!m_pBuffer->OffsetToLineCol(start, range.m_start.m_nLine, range.m_start.m_nCol)
        || !m_pBuffer->OffsetToLineCol(end, range.m_end.m_nLine, range.m_end.m_nCol)
        || !ReplaceText(range, whole.c_str(), static_cast<int>(whole.size())))
        return FALSE;
    if (placed) {
        // placed gets the range of the whole written text, including the characters taken along.
        m_pBuffer->OffsetToLineCol(start, placed->m_start.m_nLine, placed->m_start.m_nCol);
        m_pBuffer->OffsetToLineCol(start + static_cast<int>(whole.size()), placed->m_end.m_nLine, placed->m_end.m_nCol);
    }
    return TRUE;
}

BOOL SECEdit::InsertTextAt(SECEditLineColPair& range, const wchar_t* text, int length)
{
    if (!m_pBuffer)
        ResetContent();
    // Undo and redo put text back as it was, so they are not widened. Neither is an invalid
    // position (offset below zero) or empty text.
    if (!m_pExecuting && text) {
        const int offset = m_pBuffer->LineColToOffset(range.m_start.m_nLine, range.m_start.m_nCol);
        const std::wstring_view inserted(text, length < 0 ? std::wcslen(text) : static_cast<size_t>(length));
        if (offset >= 0 && !inserted.empty()) {
            if (const TakenAlong taken = LineBreakCharsTakenAlong(offset, offset, inserted); taken.Any())
                return ReplaceTakingAlong(offset, offset, inserted, taken, &range);
        }
    }
    DropSpansTouching(range);

    const int line = range.m_start.m_nLine;
    const int column = range.m_start.m_nCol;
    // m_bLineStart records whether the insertion is at the start of the line or within its indent.
    // ApplyCommand then inserts the new item-data rows before the line, so the existing line's
    // data stays with its text.
    if (IsLineBlank(line))
        m_bLineStart = column == 0;
    else
        m_bLineStart = column <= GetIndentLength(line);

    // Undo and redo put back text that was there; text taken in as a load does widens the maximum.
    const bool keepWhole = m_bKeepInsertedWhole;
    const bool checked = !keepWhole && !m_pExecuting;
    if (checked)
        m_nRefusedWidth = 0;
    // The allowed width is measured before the insertion changes the line. A zero m_nRefusedWidth
    // means the last checked edit was not refused for width.
    const long long allowed = checked ? WidthAllowed(line, line) : 0;
    if (!m_pBuffer->InsertText(range, text, length))
        return FALSE;
    if (checked && !LinesWithin(range.m_start.m_nLine, range.m_end.m_nLine, allowed)) {
        // A refused insertion is taken out again, and m_nRefusedWidth reports the limit it broke.
        m_pBuffer->DeleteText(range);
        m_nRefusedWidth = static_cast<int>(std::min<long long>(allowed, INT_MAX));
        return FALSE;
    }
    NoteTextChange(range.m_start, range.m_end.m_nLine != range.m_start.m_nLine);
    if (keepWhole)
        WidenForKeptLines(range, text, length);

    SECEditCommand* command = CreateInsertCommand(range);
    if (!command)
        return FALSE;
    // The command's update runs through ApplyCommand, which moves the per-line caches, and then
    // reaches observers.
    OnUpdate(this, command);
    return TRUE;
}

BOOL SECEdit::DeleteText(int startLine, int startCol, int endLine, int endCol)
{
    if (!m_pBuffer)
        return FALSE;
    // The range is normalized, so start is never after end, whichever way it was given.
    const SECEditLineColPair range = SECEditLineColPair(startLine, startCol, endLine, endCol).Normalized();
    const SECEditLineCol& s = range.m_start;
    const SECEditLineCol& e = range.m_end;
    const int from = m_pBuffer->LineColToOffset(s.m_nLine, s.m_nCol), to = m_pBuffer->LineColToOffset(e.m_nLine, e.m_nCol);
    if (from < 0 || to < 0)
        return FALSE;
    if (!m_pExecuting && from < to) {
        // Only a non-empty deletion can split a CR LF pair.
        if (const TakenAlong taken = LineBreakCharsTakenAlong(from, to, {}); taken.Any())
            return ReplaceTakingAlong(from, to, {}, taken, nullptr);
    }
    DropSpansTouching(range);

    // The deletion counts as at line start when it begins within the indent and ends at column 0
    // or before the end line's end. ApplyCommand then removes the rows of the lines that went, not
    // the row of the line that stays.
    m_bLineStart = s.m_nCol <= GetIndentLength(s.m_nLine) && (e.m_nCol == 0 || e.m_nCol < GetLineLength(e.m_nLine));

    SECEditCommand* created = nullptr;
    SECEditCommand* command = dynamic_cast<SECEditCommand*>(m_pExecuting);
    // A new deletion records its text for undo, whereas an executing command already holds it.
    if (!m_pExecuting) {
        created = new SECEditCommand(this, SECEditCommand::Delete);
        static_cast<SECEditLineColPair&>(*created) = range;
        CString text;
        GetText(text, s.m_nLine, s.m_nCol, e.m_nLine, e.m_nCol);
        created->SetText(text);
        command = created;
    }

    // Only a join of lines, into one that may be too wide by its length, can make one too wide; a
    // deletion inside a line leaves it as it was.
    const bool joins = created && s.m_nLine != e.m_nLine
        && static_cast<long long>(s.m_nCol + GetLineLength(e.m_nLine) - e.m_nCol) * TabSize() > m_nMaxLineLength;
    if (created)
        m_nRefusedWidth = 0;
    const long long allowed = joins ? WidthAllowed(s.m_nLine, e.m_nLine) : 0;
    if (!m_pBuffer->DeleteText(range)) {
        delete created;
        return FALSE;
    }
    if (joins && !LinesWithin(s.m_nLine, s.m_nLine, allowed)) {
        const CString deleted = created->GetText();
        SECEditLineColPair back(s, s);
        // The deleted text goes back at the start, which restores the lines as they were. Nothing
        // is logged.
        m_pBuffer->InsertText(back, deleted, deleted.GetLength());
        delete created;
        m_nRefusedWidth = static_cast<int>(std::min<long long>(allowed, INT_MAX));
        return FALSE;
    }
    NoteTextChange(s, s.m_nLine != e.m_nLine);

    // The new step is logged before observers hear of it, so the history already holds it when
    // they react.
    if (created)
        Log(created);
    if (command)
        OnUpdate(this, command);
    return TRUE;
}

BOOL SECEdit::ReplaceText(const SECEditLineColPair& range, const wchar_t* text, int length)
{
    if (!m_pBuffer || !text)
        return FALSE;
    const SECEditLineColPair old = range.Normalized();
    const int from = m_pBuffer->LineColToOffset(old.m_start.m_nLine, old.m_start.m_nCol);
    const int to = m_pBuffer->LineColToOffset(old.m_end.m_nLine, old.m_end.m_nCol);
    if (from < 0 || to < 0)
        return FALSE;
    if (length < 0)
        length = static_cast<int>(std::wstring_view(text).size());
    const std::wstring_view replacement(text, static_cast<size_t>(length));
    // Replacing nothing with nothing needs no widening.
    if (from < to || length > 0) {
        if (const TakenAlong taken = LineBreakCharsTakenAlong(from, to, replacement); taken.Any())
            return ReplaceTakingAlong(from, to, replacement, taken, nullptr);
    }
    const int firstLine = old.m_start.m_nLine;
    const int linesBefore = GetLineCount();
    // Line item data is copied before the deletion drops the rows, so it can be given back to the
    // same lines afterwards.
    const std::vector<SECEditItemData> kept = CopyLineData(firstLine, old.m_end.m_nLine);

    auto* step = new SECEditReplaceCommand(this);
    // A deletion whose insertion is refused is taken back. The insertion may give the lines back
    // the width they had, where one was wider than the maximum.
    Attempt attempt(*this, step);
    // Before the deletion, the allowed width is raised to the current widths of these lines. The
    // insertion may then restore a width that a too-wide line already had, and the old value is
    // restored afterwards.
    const long long widthWas = std::exchange(m_widthAllowed, WidthAllowed(old.m_start.m_nLine, old.m_end.m_nLine));
    BOOL done = DeleteText(old.m_start.m_nLine, old.m_start.m_nCol, old.m_end.m_nLine, old.m_end.m_nCol);
    if (done && length > 0) {
        SECEditLineColPair at(old.m_start, old.m_start);
        done = InsertTextAt(at, text, length);
    }
    m_widthAllowed = widthWas;
    const int newLastLine = old.m_end.m_nLine + GetLineCount() - linesBefore;
    step->SetLines(firstLine, old.m_end.m_nLine, newLastLine);
    if (!done)
        return FALSE;
    // Data is merged back only when the line count is unchanged, because each kept entry then
    // still belongs to the same line.
    if (newLastLine == old.m_end.m_nLine)
        MergeLineData(firstLine, kept);
    attempt.Keep();
    return TRUE;
}

BOOL SECEdit::BreakLongLines(BOOL breakLines, int firstLine, int lastLine)
{
    if (!m_pBuffer)
        return FALSE;
    if (lastLine < 0)
        lastLine = GetLastLine();
    bool broken = false;
    for (int line = std::max(firstLine, 0); line <= lastLine && line <= GetLastLine(); ++line) {
        const std::vector<int> breaks = BreakColumns(line);
        if (breaks.empty())
            continue;
        // With breakLines FALSE, the call only reports whether some line needs breaking.
        if (!breakLines)
            return TRUE;
        // The history is discarded below, so the breaks go straight into the buffer.
        InsertLineBreaks(line, breaks);
        const int added = static_cast<int>(breaks.size());
        // The colour and item-data arrays get one entry per added line, so they stay parallel to
        // the buffer.
        m_lineColors.insert(m_lineColors.begin() + std::min<size_t>(line + 1, m_lineColors.size()), added, SECEditLineColor());
        InsertItemDataRows(line, added, FALSE);
        // The new lines already fit, so the scan skips them.
        line += added;
        lastLine += added;
        broken = true;
    }
    if (broken) {
        // The breaks went straight into the buffer: the text differs from any saved state, and
        // the history is cleared as modified so that no undo leads back to a "saved" text.
        SetModified(TRUE);
        ResetUndo();
        DropAllColors();
        UpdateAllObservers(nullptr, nullptr);
    }
    return broken;
}

// ---- notifications -----------------------------------------------------------------------

void SECEdit::OnUpdate(ISubject* subject, IMessage* message)
{
    if (!message) {
        // A null message is passed on as a general update.
        UpdateAllObservers(Self(), nullptr);
        return;
    }
    switch (message->GetTypeID()) {
    case SECEDIT_INVALIDATE_COLORING:
        DropAllColors();
        CreateFontInfoFromConfig();
        if (m_pBuffer)
            SendToObservers(message);
        else
            UpdateAllObservers(Self(), nullptr);
        return;
    case SECEDIT_COMMAND:
        if (auto* command = dynamic_cast<SECEditCommand*>(message))
            ApplyCommand(*command);
        SendToObservers(message);
        return;
    case SECEDIT_COMPOSITE_COMMAND:
        if (auto* group = dynamic_cast<SECEditCompositeCommand*>(message))
            group->NotifyEach(subject, Self());
        return;
    default:
        // Other messages, such as a font update, rebuild the font info from the config first.
        CreateFontInfoFromConfig();
        SendToObservers(message);
        return;
    }
}

// Moves the per-line caches with an insertion or deletion that just happened.
void SECEdit::ApplyCommand(SECEditCommand& command)
{
    const SECEditLineColPair range = command.Normalized();
    if (range.IsEmpty())
        return;
    const int startLine = range.m_start.m_nLine;
    const int lines = range.m_end.m_nLine - startLine;
    // A colour resume point survives only an edit that stays on the resume point's own line.
    if (m_colorResume.line >= 0 && (lines != 0 || m_colorResume.line != startLine))
        AbandonColorResume();
    KeepPartColored(startLine, range.m_start.m_nCol, lines);
    // Text present in the buffer means the step put text in. One colour entry is added after the
    // start line per added line, and item-data rows go before or after it according to
    // m_bLineStart.
    if (command.IsTextPresent()) {
        m_lineColors.insert(m_lineColors.begin() + std::min<size_t>(startLine + 1, m_lineColors.size()), lines, SECEditLineColor());
        InsertItemDataRows(startLine, lines, m_bLineStart);
        if (m_bMarkChangedLines)
            for (int l = startLine; l <= range.m_end.m_nLine; ++l)
                SetLineFlag(l, SECEDIT_FLAG_CHANGED, TRUE);
    } else {
        // A removal always marks its start line as changed.
        SetLineFlag(startLine, SECEDIT_FLAG_CHANGED, TRUE);
        if (lines > 0) {
            const size_t first = std::min<size_t>(startLine + 1, m_lineColors.size());
            const size_t last = std::min<size_t>(first + lines, m_lineColors.size());
            m_lineColors.erase(m_lineColors.begin() + first, m_lineColors.begin() + last);
            if (m_bLineStart)
                RemoveItemDataRows(startLine, range.m_end.m_nLine - 1);
            else
                RemoveItemDataRows(startLine + 1, range.m_end.m_nLine);
        }
    }
    if (startLine < static_cast<int>(m_lineColors.size())) {
        const int changed = range.m_end.m_nCol - range.m_start.m_nCol;
        // A change within one line shifts that line's colours by the number of characters added or
        // removed. A change across lines drops the start line's colours.
        if (lines == 0)
            KeepColorsAround(startLine, range.m_start.m_nCol, command.IsTextPresent() ? changed : -changed);
        else
            m_lineColors[startLine].Drop();
    }
    if (m_colorResume.version != m_lastChange.version)
        m_colorResume = {};
    // Recolouring starts again no later than the edited line.
    m_nFirstStaleLine = std::min(m_nFirstStaleLine, startLine);
}

// ---- line item data ----------------------------------------------------------------------

SECEditItemData* SECEdit::GetOrCreateItemData(int line)
{
    if (line < 0 || line >= static_cast<int>(m_itemData.size()))
        return nullptr;
    if (!m_itemData[line])
        m_itemData[line] = std::make_unique<SECEditItemData>();
    m_flagCountsStale = true; // the caller changes what it gets
    return m_itemData[line].get();
}

void SECEdit::RemoveItemData(int line)
{
    if (line >= 0 && line < static_cast<int>(m_itemData.size()) && m_itemData[line]) {
        m_itemData[line].reset();
        m_flagCountsStale = true;
    }
}

void SECEdit::InsertItemDataRows(int line, int count, BOOL before)
{
    if (count <= 0)
        return;
    // With before set, rows go in at the line itself and push its own data down. Otherwise they go
    // in after it.
    InsertEmptySlots(m_itemData, std::max(before ? line : line + 1, 0), count);
}

void SECEdit::RemoveItemDataRows(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(m_itemData.size()) - 1);
    if (first > last)
        return;
    for (int line = first; line <= last; ++line)
        if (m_itemData[line]) {
            // The removal is reported for each row that holds data before the row is erased.
            OnRemoveItemData(m_itemData[line].get(), line);
            m_flagCountsStale = true;
        }
    m_itemData.erase(m_itemData.begin() + first, m_itemData.begin() + last + 1);
}

std::vector<SECEditItemData> SECEdit::CopyLineData(int first, int last) const
{
    std::vector<SECEditItemData> data;
    for (int line = std::max(first, 0); line <= last; ++line) {
        const bool present = line < static_cast<int>(m_itemData.size()) && m_itemData[line];
        // A line without data gets an empty entry, so entry i always belongs to line first + i.
        data.push_back(present ? *m_itemData[line] : SECEditItemData());
    }
    return data;
}

void SECEdit::MergeLineData(int first, const std::vector<SECEditItemData>& data)
{
    first = std::max(first, 0);
    for (size_t i = 0; i < data.size(); ++i) {
        const int line = first + static_cast<int>(i);
        // Empty entries and lines past the end are skipped.
        if (data[i].IsEmpty() || line > GetLastLine())
            continue;
        if (line >= static_cast<int>(m_itemData.size()))
            m_itemData.resize(line + 1);
        SECEditItemData* item = GetOrCreateItemData(line);
        // Flags are combined with the current ones, and the data word is filled only where none is
        // set.
        item->m_flags |= data[i].m_flags;
        if (item->m_dwData == 0)
            item->m_dwData = data[i].m_dwData;
    }
}

BOOL SECEdit::GetLineFlag(int line, int bit) const
{
    // Bits outside 0..31 and lines without data read as FALSE.
    if (line < 0 || line >= static_cast<int>(m_itemData.size()) || bit < 0 || bit > 31 || !m_itemData[line])
        return FALSE;
    return m_itemData[line]->m_flags.test(bit);
}

bool SECEdit::SetLineFlagQuietly(int line, int bit, BOOL on)
{
    if (line < 0 || line > GetLastLine() || bit < 0 || bit > 31)
        return false;
    if (line >= static_cast<int>(m_itemData.size()))
        m_itemData.resize(line + 1);
    // Clearing a flag on a line without data changes nothing and returns false, so no gutter
    // message is sent.
    if (!on && !m_itemData[line])
        return false;
    SECEditItemData* item = GetOrCreateItemData(line);
    item->m_flags.set(bit, on);
    // An item left empty is freed, so a missing item and an empty one mean the same.
    if (item->IsEmpty())
        RemoveItemData(line);
    return true;
}

void SECEdit::SetLineFlagOn(const std::vector<int>& lines, int bit)
{
    bool changed = false;
    for (int line : lines)
        changed = SetLineFlagQuietly(line, bit, TRUE) || changed;
    if (!changed)
        return;
    // One gutter update covers all the lines.
    SECEditMsg message(SECEDIT_INVALIDATE_GUTTER);
    message.AddRef();
    UpdateAllObservers(nullptr, &message);
}

void SECEdit::SetLineFlag(int line, int bit, BOOL on)
{
    if (!SetLineFlagQuietly(line, bit, on))
        return;
    SECEditMsg message(SECEDIT_INVALIDATE_GUTTER);
    message.AddRef();
    UpdateAllObservers(nullptr, &message);
}

void SECEdit::ToggleLineFlag(int line, int bit)
{
    SetLineFlag(line, bit, !GetLineFlag(line, bit));
}

void SECEdit::ClearLineFlagAll(int bit)
{
    for (int line = 0; line < static_cast<int>(m_itemData.size()); ++line)
        if (GetLineFlag(line, bit))
            SetLineFlag(line, bit, FALSE);
}

int SECEdit::FindLineWithFlag(int fromLine, int bit, BOOL forward) const
{
    const int count = GetLineCount();
    if (count <= 0)
        return -1;
    int line = fromLine;
    for (int step = 0; step < count; ++step) {
        // The search wraps around and checks fromLine itself last. For example, with 5 lines going
        // forward from 4, it checks 0, 1, 2, 3, 4.
        line = forward ? (line + 1 >= count ? 0 : line + 1) : (line - 1 < 0 ? count - 1 : line - 1);
        if (GetLineFlag(line, bit))
            return line;
    }
    return -1;
}

int SECEdit::CountLinesWithFlag(int bit) const
{
    if (bit < 0 || bit > 31)
        return 0;
    // Counts are rebuilt for all flags at once, and only after a change has marked them stale.
    if (m_flagCountsStale) {
        m_flagCounts.fill(0);
        for (const auto& item : m_itemData) {
            if (!item)
                continue;
            for (size_t flag = 0; flag < m_flagCounts.size(); ++flag)
                m_flagCounts[flag] += item->m_flags.test(flag) ? 1 : 0;
        }
        m_flagCountsStale = false;
    }
    return m_flagCounts[static_cast<size_t>(bit)];
}

DWORD SECEdit::GetLineData(int line) const
{
    if (line < 0 || line >= static_cast<int>(m_itemData.size()) || !m_itemData[line])
        return 0;
    return m_itemData[line]->m_dwData;
}

DWORD SECEdit::SetLineData(int line, DWORD value)
{
    // Lines past the end are refused with 0. Otherwise the previous value is returned.
    if (line < 0 || line > GetLastLine())
        return 0;
    if (line >= static_cast<int>(m_itemData.size()))
        m_itemData.resize(line + 1);
    SECEditItemData* item = GetOrCreateItemData(line);
    const DWORD old = std::exchange(item->m_dwData, value);
    // Setting 0 on a line without flags frees its item.
    if (item->IsEmpty())
        RemoveItemData(line);
    return old;
}
