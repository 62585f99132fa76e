// The text-changing commands of the editor's controller: typing, Enter, Tab, deletions, case,
// and the clipboard.

#include "editor/EditController.h"

#include "editor/EditBusyRun.h"
#include "editor/EditResource.h"

#include "platform/base/ErrorCodes.h"
#include "platform/base/LineBreaks.h"
#include "platform/base/StringFormat.h"
#include "platform/display/Display.h"
#include "platform/mfc/Frame.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Copies the text with its terminator into a movable global block, the form CF_UNICODETEXT takes
// on the clipboard and in an OLE data source. When the allocation fails it returns null, and
// callers then put no text at all.
HGLOBAL BlockWithText(const CString& text)
{
    // One more than the length counts the terminating null: "abc" needs 4 wide characters, 8
    // bytes.
    const std::size_t bytes = (static_cast<std::size_t>(text.GetLength()) + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory) {
        std::memcpy(::GlobalLock(memory), text.GetString(), bytes);
        ::GlobalUnlock(memory);
    }
    return memory;
}

// The block's one byte carries no meaning. Only its presence under ColumnSelectFormat matters,
// because it marks the text beside it as a column block. It is null when allocation fails.
HGLOBAL ColumnMarker()
{
    HGLOBAL marker = ::GlobalAlloc(GMEM_MOVEABLE, 1);
    if (marker) {
        *static_cast<char*>(::GlobalLock(marker)) = 0;
        ::GlobalUnlock(marker);
    }
    return marker;
}

// The clipboard is emptied even for empty text, so copying nothing leaves the clipboard empty
// rather than keeping older content.
void PutOnClipboard(HWND owner, const CString& text, BOOL column)
{
    // If another window has the clipboard open, the copy is dropped without a message.
    if (!::OpenClipboard(owner))
        return;
    ::EmptyClipboard();
    if (!text.IsEmpty()) {
        if (HGLOBAL memory = BlockWithText(text))
            ::SetClipboardData(CF_UNICODETEXT, memory);
        // The column marker is only ever placed next to text, never alone.
        if (HGLOBAL marker = column ? ColumnMarker() : nullptr)
            ::SetClipboardData(SECEditController::ColumnSelectFormat(), marker);
    }
    ::CloseClipboard();
}

// The text on the clipboard; empty when there is none, with refusal then set to why a limit
// refused another program's text (ERROR_SUCCESS when none did).
BOOL ReadClipboard(HWND owner, CString& text, BOOL& column, DWORD& refusal)
{
    // Resetting all three outputs first means every early return reports no text, no column and no
    // refusal.
    text.Empty();
    column = FALSE;
    refusal = ERROR_SUCCESS;
    if (!::OpenClipboard(owner))
        return FALSE;
    // Without the text format, the last error says why the clipboard gave nothing.
    // RefusedPasteText only turns a timeout or an oversize error into words.
    if (HANDLE memory = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(memory))) {
            text = chars;
            ::GlobalUnlock(memory);
        }
        // The column flag is read only when there is text, so it never claims a block for an empty
        // paste.
        column = ::IsClipboardFormatAvailable(SECEditController::ColumnSelectFormat());
    } else {
        refusal = ::GetLastError();
    }
    ::CloseClipboard();
    // Empty text on the clipboard counts the same as none: there is nothing to paste.
    return !text.IsEmpty();
}

// What the status bar says of a paste refused by a limit; empty for any other empty paste.
CString RefusedPasteText(DWORD refusal)
{
    // The wait limit is in milliseconds and is shown in whole seconds; a limit of 5000 would read
    // "5 seconds".
    if (refusal == static_cast<DWORD>(ERROR_TIMEOUT))
        return CString(FormatWide(L"Nothing was pasted: the program holding the clipboard did not hand over its text within %u seconds.",
            SelectionWaitLimitMs() / 1000).c_str());
    // Shifting right by 20 turns the size limit in bytes into whole megabytes, rounded down.
    if (refusal == static_cast<DWORD>(ERROR_FILE_TOO_LARGE))
        return CString(FormatWide(L"Nothing was pasted: the text on the clipboard is larger than %zu MB, as much as a paste takes.",
            kSelectionSizeLimit >> 20).c_str());
    // ERROR_SUCCESS (clipboard text was just empty) and any other error give no status text.
    return {};
}

// Says it on the status bar of the frame the window sits in.
void SayOnStatusBar(HWND window, const CString& text)
{
    // Walks up the parent chain to the first window with a permanent MFC frame object. If no
    // ancestor is a frame, the text is dropped.
    for (HWND parent = ::GetParent(window); parent; parent = ::GetParent(parent))
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(parent))) {
            frame->SetMessageText(text);
            return;
        }
}

} // namespace

// The format id is registered once, on first use. Any program that registers the same name gets
// the same id, which lets the column flag travel between editors through the clipboard and drag
// and drop.
UINT SECEditController::ColumnSelectFormat()
{
    static const UINT format = ::RegisterClipboardFormatW(L"MSDEVColumnSelect");
    return format;
}

BOOL SECEditController::RunCommand(divuzura::foundation::CMvcCommand* command)
{
    // The view is frozen while the command runs, so its edits repaint once at the end rather than
    // step by step.
    Frozen frozen(*this);
    return m_pEdit->Do(command);
}

BOOL SECEditController::Undo()
{
    return TakeStep(false);
}

BOOL SECEditController::Redo()
{
    return TakeStep(true);
}

// A long step (a long line's replace-all) goes a part at a time, with the busy cursor on and the
// windows painted between the parts.
BOOL SECEditController::TakeStep(bool redo)
{
    // The freeze and the busy object cover the whole step, including its paced parts.
    Frozen frozen(*this);
    // Forgetting the last typing step stops the next letter from merging into a command that undo
    // or redo has just moved.
    m_pLastTyping = nullptr;
    EditBusyRun busy;
    SECEdit::PacedSteps paced(*m_pEdit, [&busy] { busy.Paint(); });
    // Ends any open group first, so the step taken is a whole one and not a group still being
    // filled.
    m_pEdit->GroupEdits(FALSE);
    auto waiting = [&] { return redo ? m_pEdit->PeekRedo() : m_pEdit->PeekUndo(); };
    // The waiting command is noted before the step. If it still waits afterwards, the step failed;
    // this tells a failure apart from simply having nothing to undo or redo.
    const divuzura::foundation::CMvcCommand* next = waiting();
    divuzura::foundation::CMvcCommand* step = redo ? m_pEdit->Redo() : m_pEdit->Undo();
    // A null step with nothing waiting is silent. Only a step that failed and still waits brings
    // up a message.
    if (!step) {
        if (next && waiting() == next) {
            // The step failed part of the way: its members done were taken back, and it waits still.
            CString message;
            message.LoadString(redo ? IDS_EDIT_REDO_FAILED : IDS_EDIT_UNDO_FAILED);
            ShowMessage(message);
        }
        return FALSE;
    }
    // Only composite commands report where the caret belongs. After any other step, the caret
    // stays wherever the edits left it.
    if (const auto* group = dynamic_cast<SECEditCompositeCommand*>(step))
        if (const std::optional<SECEditLineCol> place = group->CaretPlace(redo))
            SetCaretPosition(place->m_nLine, place->m_nCol, FALSE);
    return TRUE;
}

void SECEditController::OnChar(wchar_t ch)
{
    // Characters typed with Ctrl (and without AltGr) belong to the key table.
    const bool control = ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0;
    // Control characters below 32 and DEL (127) never reach the text. Tab, Enter and Backspace go
    // through their own commands.
    if (IsReadOnly() || IsDragging() || ch < 32 || ch == 127 || control)
        return;
    InsertTypedText(CString(ch));
}

// Turns the caret's virtual space into real blanks. The gap is measured in display columns and may
// be written with tabs, so the caret is set from the gap's character count. Example: "abc" with
// the caret at display column 8 gives a gap 5 columns wide. Written as spaces, that puts the caret
// at column 3+5=8.
void SECEditController::FillVirtualSpace()
{
    const int length = LineLength(m_caret.m_nLine);
    // A caret inside the line or at its end needs no padding.
    if (m_caret.m_nCol <= length)
        return;
    const int from = DisplayColumn({ m_caret.m_nLine, length });
    const int to = DisplayColumn(m_caret);
    const int line = m_caret.m_nLine;
    const CString gap = m_pEdit->GetIndentText(to - from, { line, length }, TRUE);
    m_pEdit->InsertText(line, length, gap, gap.GetLength());
    SetCaretPosition(line, length + gap.GetLength(), FALSE);
}

// Inserts at a position that may lie past the line's end. FillVirtualSpace works only on m_caret,
// so the caret is briefly moved to the position. The text then goes at the padded line end, not at
// position's column, because tab padding may use fewer characters than the gap has columns.
BOOL SECEditController::InsertPadded(const SECEditLineCol& position, const CString& text)
{
    if (position.m_nCol > LineLength(position.m_nLine)) {
        const SECEditLineCol keep = m_caret;
        m_caret = position;
        FillVirtualSpace();
        // The caret goes back to where it was unless the padding left it exactly at the position.
        if (m_caret != position)
            m_caret = keep;
        return m_pEdit->InsertText(position.m_nLine, LineLength(position.m_nLine), text, text.GetLength());
    }
    return m_pEdit->InsertText(position.m_nLine, position.m_nCol, text, text.GetLength());
}

// Reverts the whole attempt and puts back the selection and caret as they were before it, then
// reports why. The message is built before Revert, while the refusal's state is still in place.
void SECEditController::TakeBackRefused(SECEdit::Attempt& attempt, const SECEditSelection& selection, const SECEditLineCol& caret)
{
    const CString message = RefusalMessage();
    attempt.Revert();
    m_sel = selection;
    SetCaretPosition(caret.m_nLine, caret.m_nCol, caret.m_nCol > LineLength(caret.m_nLine));
    // Repaints the restored selection's lines, or just the caret's line when there is no
    // selection.
    RepaintLines(m_sel.HasSelection() ? m_sel.GetFirst().m_nLine : caret.m_nLine, m_sel.HasSelection() ? m_sel.GetLast().m_nLine : caret.m_nLine);
    ShowMessage(message);
}

CString SECEditController::RefusalMessage() const
{
    CString message;
    // A positive refused width means a line would have grown too wide. Any other failure gets the
    // general message.
    if (const int width = m_pEdit->GetRefusedWidth(); width > 0) {
        CString format;
        format.LoadString(IDS_EDIT_LINE_TOO_WIDE);
        message.Format(format.GetString(), width);
    } else {
        message.LoadString(IDS_EDIT_EDIT_FAILED);
    }
    return message;
}

// Inserts one typed piece at the caret, honouring virtual space, overwrite mode and the selection,
// and where possible merges it into the last typing undo step.
void SECEditController::InsertTypedText(const CString& text)
{
    if (m_pEdit->IsGroupOpen())
        m_pEdit->GroupEdits(FALSE);
    // Padding virtual space is a separate edit, so the typing chain is cut and the padding never
    // joins a word's undo step.
    if (m_caret.m_nCol > LineLength(m_caret.m_nLine)) {
        m_pLastTyping = nullptr;
        FillVirtualSpace();
    }
    const BOOL overwrite = m_pEdit->IsOverwrite();
    if (overwrite) {
        m_pLastTyping = nullptr;
        // In overwrite mode inside a line, the text replaces the selection if there is one, and
        // otherwise the character after the caret. The group makes insert and delete a single undo
        // step. At or past the line end, overwrite types like insert mode.
        if (m_caret.m_nCol < LineLength(m_caret.m_nLine)) {
            UndoGroup group(m_pEdit);
            Frozen frozen(*this);
            const BOOL hadSelection = SelectionExists();
            if (ReplaceSelection(text) && !hadSelection)
                DeleteCharAfterCaret();
            return;
        }
    }
    // Typing over a selection, or a two-character piece, goes through ReplaceSelection and never
    // joins a typing step.
    if (SelectionExists() || text.GetLength() == 2) {
        ReplaceSelection(text);
        m_pLastTyping = nullptr;
        return;
    }
    // A word typed letter by letter is one undo step: a letter joins the last typing step when
    // it follows its text directly and is of the same kind as the step's first letter.
    auto* last = dynamic_cast<SECEditCommand*>(m_pLastTyping);
    bool merge = false;
    // A merge needs three things: the last typing step still tops the undo stack (nothing done
    // since), the document is still modified, and the mode is insert.
    if (!overwrite && last && m_pEdit->PeekUndo() == m_pLastTyping && m_pEdit->IsModified()) {
        const SECEditLineColPair range = last->Normalized();
        // The step must end exactly at the caret, on the caret's line, and hold at least one
        // character.
        if (range.m_end == m_caret && range.m_start.m_nLine == m_caret.m_nLine && !range.IsEmpty()) {
            const wchar_t* first = nullptr;
            const int column = range.m_start.m_nCol;
            // Compares the class of the step's first character with the new one. After typing
            // "ab", a "c" joins the step, while a space starts a new one.
            merge = m_pEdit->GetLinePointer(first, m_caret.m_nLine, column, m_caret.m_nLine, column + 1) == 1
                && CharClass(*first) == CharClass(text[0]);
        }
    }
    const SECEditLineCol at = m_caret;
    // Changed-line marking is switched on only around this insertion.
    m_pEdit->SetMarkChangedLines(TRUE);
    const BOOL inserted = m_pEdit->InsertText(at.m_nLine, at.m_nCol, text, text.GetLength());
    m_pEdit->SetMarkChangedLines(FALSE);
    if (!inserted) {
        m_pLastTyping = nullptr;
        ShowMessage(RefusalMessage());
        return;
    }
    // The insertion's own command, now on top of the undo stack, is what later letters may join.
    auto* added = dynamic_cast<SECEditCommand*>(m_pEdit->PeekUndo());
    if (!added) {
        m_pLastTyping = nullptr;
        return;
    }
    // If merging succeeded, the old step still tops the stack and stays the one to join. Otherwise
    // the new insertion takes that role.
    if (!merge || !m_pEdit->MergeLastInsertion(*last))
        m_pLastTyping = added;
}

// Deletes the selection and returns where the caret belongs. For a column block that is its left
// edge on the first line; for a stream it is the start. Without a selection, the caret is returned
// unchanged.
SECEditLineCol SECEditController::DeleteSelection()
{
    int sl = 0, sc = 0, el = 0, ec = 0;
    if (!GetSelection(sl, sc, el, ec))
        return m_caret;
    const SECEditLineCol start(sl, sc);
    // One undo group covers the per-line deletions of a column block. A line that ends before the
    // block's left edge has nothing in the block and is skipped.
    if (IsColumnSelection()) {
        UndoGroup group(m_pEdit);
        for (int line = sl; line <= el; ++line) {
            int from = 0, to = 0;
            GetColumnRange(line, from, to);
            const int length = LineLength(line);
            if (from < length)
                m_pEdit->DeleteText(line, from, line, std::min(to, length));
        }
        int from = 0, to = 0;
        GetColumnRange(sl, from, to);
        m_sel.Clear();
        SetCaretPosition(sl, from, TRUE);
        return m_caret;
    }
    m_sel.Clear();
    // Columns are clamped to the line lengths, because a selection can reach into virtual space
    // past a line's end.
    m_pEdit->DeleteText(sl, std::min(sc, LineLength(sl)), el, std::min(ec, LineLength(el)));
    SetCaretPosition(sl, sc, FALSE);
    return start;
}

// Replaces the selection with text in one attempt, either kept whole or taken back with the old
// selection and caret when an edit is refused. When column is set, the text goes in as a block at
// the caret.
BOOL SECEditController::ReplaceSelection(const CString& text, BOOL column)
{
    Frozen frozen(*this);
    const SECEditSelection selection = m_sel;
    const SECEditLineCol caret = m_caret;
    SECEdit::Attempt attempt(*m_pEdit);
    int sl = 0, sc = 0, el = 0, ec = 0;
    // This path takes only a stream selection that starts inside its line and non-empty,
    // non-column text.
    if (!column && !text.IsEmpty() && SelectionExists() && !IsColumnSelection() && GetSelection(sl, sc, el, ec) && sc <= LineLength(sl)) {
        // One replacement: text typed over what lies between a lone CR and an LF stays between
        // them, where a deletion first would have made them one line break.
        ISECEditBuffer* buffer = m_pEdit->GetBuffer();
        // The start's offset is taken before the edit, so the text's end can be found by offset
        // afterwards.
        const int from = buffer->LineColToOffset(sl, sc);
        m_sel.Clear();
        if (!m_pEdit->ReplaceText(SECEditLineColPair(sl, sc, el, std::min(ec, LineLength(el))), text, text.GetLength())) {
            TakeBackRefused(attempt, selection, caret);
            return FALSE;
        }
        RepaintLines(sl, el);
        SECEditLineCol end = m_caret;
        // The new end is the start offset plus the text length: from offset 10, "xyz" ends at
        // offset 13, which is turned back into line and column.
        if (buffer->OffsetToLineCol(from + text.GetLength(), end.m_nLine, end.m_nCol) && end.m_nCol > LineLength(end.m_nLine))
            end = { end.m_nLine + 1, 0 }; // after the CR LF the text's last CR makes with the LF after it
        SetCaretPosition(end.m_nLine, end.m_nCol, FALSE);
        attempt.Keep();
        return TRUE;
    }
    // The general path deletes first, then inserts at the caret the deletion left.
    if (SelectionExists()) {
        const int first = m_sel.GetFirst().m_nLine, last = m_sel.GetLast().m_nLine;
        DeleteSelection();
        RepaintLines(first, last);
    }
    // Empty text is a plain deletion and never reaches an insertion that could be refused.
    if (!text.IsEmpty() && !(column ? InsertColumnText(m_caret, text) : InsertPadded(m_caret, text))) {
        TakeBackRefused(attempt, selection, caret);
        return FALSE;
    }
    attempt.Keep();
    return TRUE;
}

// Deletes the selection, or otherwise the character after the caret. At or past a line's end, that
// character is the line break, so the next line is joined on.
BOOL SECEditController::DeleteCharAfterCaret()
{
    if (SelectionExists())
        return ReplaceSelection(CString());
    const int length = LineLength(m_caret.m_nLine);
    // At the end of the last line there is nothing to delete, and that counts as success.
    if (m_caret.m_nLine >= LastLine() && m_caret.m_nCol >= length)
        return TRUE;
    // Padding first makes a join from virtual space pull the next line up to the caret's column,
    // not to the old line end.
    FillVirtualSpace();
    const bool joins = m_caret.m_nCol >= LineLength(m_caret.m_nLine);
    if (m_pEdit->DeleteText(m_caret.m_nLine, m_caret.m_nCol, joins ? m_caret.m_nLine + 1 : m_caret.m_nLine, joins ? 0 : m_caret.m_nCol + 1))
        return TRUE;
    ShowMessage(RefusalMessage());
    return FALSE;
}

// Inserts text as a rectangular block. Each row is placed at the same pixel x, one line height
// further down, so rows line up by display position even across tabs. The caret goes back to the
// block's start. The result is FALSE if any row's insertion failed, but the remaining rows are
// still tried.
BOOL SECEditController::InsertColumnText(const SECEditLineCol& position, const CString& text)
{
    UndoGroup group(m_pEdit);
    BOOL inserted = TRUE;
    CPoint point = LineColToPoint(position);
    const SECEditLineCol start = position;
    // The block's rows: the text's lines that a line break ends (what follows the last is no row).
    std::vector<std::wstring_view> rows;
    // Only lines ended by a line break become rows: text "ab", break, "cd", break gives the rows
    // "ab" and "cd".
    linebreak::ForEachLine(text.view(), [&rows](std::wstring_view row, bool broken) {
        if (broken)
            rows.push_back(row);
    });
    for (size_t row = 0; row < rows.size(); ++row) {
        // Forcing virtual positions lets a row land past the end of a short line. InsertPadded
        // then fills the gap.
        m_bForceVirtualPos = TRUE;
        const SECEditLineCol at = PointToLineCol(point, FALSE, &GetViewFontInfo()->GetInfoDC());
        m_bForceVirtualPos = FALSE;
        if (!rows[row].empty())
            inserted = InsertPadded(at, CString(rows[row])) && inserted;
        // The next row of the block needs a line to go to.
        if (at.m_nLine == LastLine() && row + 1 < rows.size())
            inserted = m_pEdit->InsertText(at.m_nLine, LineLength(at.m_nLine), linebreak::Written.data(), static_cast<int>(linebreak::Written.size()))
                && inserted;
        point.y += m_pViewport->GetLineHeight();
    }
    SetCaretPosition(start.m_nLine, start.m_nCol, TRUE);
    return inserted;
}

// Splits the line at the caret (or replaces the selection with a line break), then auto-indents
// the new line to match the line above.
void SECEditController::Enter()
{
    if (!IsEditable())
        return;
    const CString lineBreak(linebreak::Written);
    const SECEditSelection selection = m_sel;
    const SECEditLineCol caret = m_caret;
    // The line break and the indentation after it are one step, taken back whole when refused.
    SECEdit::Attempt attempt(*m_pEdit);
    int keptIndent = -1;
    if (!SelectionExists()) {
        const int length = LineLength(m_caret.m_nLine);
        // From virtual space, the break goes at the line's end rather than padding first. If the
        // line held only indentation, the caret's display column becomes the new line's
        // indentation.
        if (m_caret.m_nCol > length) {
            if (m_pEdit->GetIndentLength(m_caret.m_nLine) == length)
                keptIndent = DisplayColumn(m_caret);
            SetCaretPosition(m_caret.m_nLine, length, FALSE);
        }
        if (!m_pEdit->InsertText(m_caret.m_nLine, m_caret.m_nCol, lineBreak, lineBreak.GetLength())) {
            TakeBackRefused(attempt, selection, caret);
            return;
        }
        if (!m_bCaretCreated)
            SetCaretPosition(m_caret.m_nLine, m_caret.m_nCol, FALSE);
    } else if (!ReplaceSelection(lineBreak)) {
        return;
    }
    const ISECEditLangConfig* config = GetLanguageConfig();
    if (!config || !config->GetAutoIndent() || m_caret.m_nLine == 0) {
        attempt.Keep();
        return;
    }
    const int above = m_caret.m_nLine - 1;
    // The indentation is measured in display columns, so a leading tab counts as its full width.
    const int display = keptIndent >= 0 ? keptIndent : DisplayColumn({ above, m_pEdit->GetIndentLength(above) });
    // An empty new line keeps the caret in virtual space at the indent column. The desired x is
    // stored so moving up and down keeps that column.
    if (display > 0 && LineLength(m_caret.m_nLine) == 0) {
        // An empty new line keeps its indentation as virtual space until something is typed.
        attempt.Keep();
        SetCaretPosition(m_caret.m_nLine, display, TRUE);
        m_nDesiredX = m_ptCaret.x;
        return;
    }
    // A new line with text after the caret gets real indentation, which pushes that text to the
    // right.
    const CString indent = display > 0 ? m_pEdit->GetIndentText(display, m_caret, TRUE) : CString();
    if (!indent.IsEmpty() && !m_pEdit->InsertText(m_caret.m_nLine, m_caret.m_nCol, indent, indent.GetLength())) {
        TakeBackRefused(attempt, selection, caret);
        return;
    }
    attempt.Keep();
}

// Rebuilds the lines first..last through rewrite, one block at a time. A block grows line by line
// until its characters, line breaks included, reach RewriteBlock, and each block is replaced with
// one ReplaceText. With a limit of 20 and lines of 7 characters with their breaks, blocks hold
// three lines. On failure earlier blocks stay changed, and the caller's Attempt takes them back.
// It returns last on success.
std::optional<int> SECEditController::RewriteLines(int first, int last, const LineRewrite& rewrite)
{
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    std::wstring text;
    for (int blockFirst = first; blockFirst <= last;) {
        int blockLast = blockFirst;
        for (int chars = buffer->GetLineLengthWithEnd(blockFirst); blockLast < last && chars < RewriteBlock;)
            chars += buffer->GetLineLengthWithEnd(++blockLast);
        const SECEditLineColPair lines(blockFirst, 0, blockLast, LineLength(blockLast));
        CString copy;
        if (!m_pEdit->GetText(copy, blockFirst, 0, blockLast, lines.m_end.m_nCol))
            return std::nullopt;
        const std::wstring_view chars = copy.view();
        text.clear();
        size_t at = 0;
        for (int line = blockFirst; line <= blockLast; ++line) {
            const size_t length = LineLength(line);
            // Each line's break is copied unchanged after its rewritten text. The block's last
            // line has none here, because the replaced range stops at that line's end.
            const size_t end = line < blockLast ? buffer->GetLineLengthWithEnd(line) - length : 0;
            rewrite(chars.substr(at, length), text);
            text += chars.substr(at + length, end);
            at += length + end;
        }
        // Refused where a line would grow past the widest a line may be.
        if (!m_pEdit->ReplaceText(lines, text.c_str(), static_cast<int>(text.size())))
            return std::nullopt;
        blockFirst = blockLast + 1;
    }
    return last;
}

// Indents a selection spanning several lines, or handles Tab on a single line. In insert mode, or
// at or past the line end, it inserts a tab. In overwrite mode inside the line it only moves the
// caret to the next tab stop.
void SECEditController::Tab()
{
    if (!IsEditable())
        return;
    const bool multiLine = SelectionExists() && m_sel.GetFirst().m_nLine != m_sel.GetLast().m_nLine;
    if (!multiLine) {
        const BOOL overwrite = m_pEdit->IsOverwrite();
        if (!overwrite || m_caret.m_nCol >= LineLength(m_caret.m_nLine)) {
            const SECEditSelection selection = m_sel;
            const SECEditLineCol caret = m_caret;
            SECEdit::Attempt attempt(*m_pEdit);
            m_pLastTyping = nullptr;
            if (SelectionExists() && !ReplaceSelection(CString()))
                return;
            FillVirtualSpace();
            if (!m_pEdit->InsertTab(m_caret.m_nLine, m_caret.m_nCol)) {
                TakeBackRefused(attempt, selection, caret);
                return;
            }
            attempt.Keep();
        } else {
            const int t = TabSize();
            if (t == 1) {
                MoveCharRight();
            } else {
                const int d = DisplayColumn(m_caret);
                // The caret goes to the next tab stop: display column 5 with a tab size of 4 moves
                // to 8, and 8 moves to 12.
                SetCaretPosition(m_caret.m_nLine, ColumnFromDisplay(m_caret.m_nLine, d + (t - d % t)), TRUE);
            }
            AfterMove(TRUE);
        }
        return;
    }
    const SECEditSelection selection = m_sel;
    const SECEditLineCol caret = m_caret;
    // For a column block, a tab goes in at the block's left display column on each line that
    // reaches it. The new selection ends one display column right of the old right edge.
    if (IsColumnSelection()) {
        SECEdit::Attempt attempt(*m_pEdit);
        // Each insertion clears the selection: its lines are the ones it had before the first.
        const SECEditLineCol first = selection.GetFirst(), last = selection.GetLast();
        const int left = std::min(DisplayColumn(selection.m_start), DisplayColumn(selection.m_end));
        const int right = DisplayColumn(last);
        for (int line = first.m_nLine; line <= last.m_nLine; ++line) {
            const int column = ColumnFromDisplay(line, left);
            if (column <= LineLength(line) && !m_pEdit->InsertTab(line, column)) {
                TakeBackRefused(attempt, selection, caret);
                return;
            }
        }
        attempt.Keep();
        m_sel.Set(first, { last.m_nLine, ColumnFromDisplay(last.m_nLine, right + 1) }, SelectColumn);
        RepaintLines(first.m_nLine, last.m_nLine);
        return;
    }
    // A stream over several lines indents its lines; a line it only reaches at column 0 is not one of them.
    const bool caretAtEnd = m_sel.GetCaretEnd() == m_sel.GetLast();
    int first = m_sel.GetFirst().m_nLine, last = m_sel.GetLast().m_nLine;
    if (m_sel.m_nMode != SelectLines && m_sel.GetLast().m_nCol == 0)
        --last;
    {
        Frozen frozen(*this);
        SECEdit::Attempt attempt(*m_pEdit);
        m_sel.Clear();
        const CString tab = m_pEdit->TabText({ first, 0 });
        // Lines of only blanks, empty lines included, get no tab.
        const std::optional<int> rewritten = RewriteLines(first, last, [&](std::wstring_view line, std::wstring& out) {
            if (!std::all_of(line.begin(), line.end(), [](wchar_t ch) { return ch == L' ' || ch == L'\t'; }))
                out += tab.view();
            out += line;
        });
        if (!rewritten) {
            TakeBackRefused(attempt, selection, caret);
            return;
        }
        attempt.Keep();
        last = *rewritten;
    }
    m_sel.Set({ first, 0 }, { last, LineLength(last) }, SelectLines);
    if (!caretAtEnd)
        m_sel.Set({ last, LineLength(last) }, { first, 0 }, SelectLines);
    SetCaretPosition(caretAtEnd ? last : first, caretAtEnd ? LineLength(last) : 0, FALSE);
    RepaintLines(first, last);
}

// With a selection over several lines, removes one level of indentation from each line. Otherwise
// it moves the caret back to the previous tab stop. Column selections and drags are ignored.
void SECEditController::Outdent()
{
    if (IsColumnSelection() || IsDragging())
        return;
    const bool multiLine = SelectionExists() && m_sel.GetFirst().m_nLine != m_sel.GetLast().m_nLine;
    if (multiLine) {
        if (IsReadOnly())
            return;
        const bool caretAtEnd = m_sel.GetCaretEnd() == m_sel.GetLast();
        int first = m_sel.GetFirst().m_nLine, last = m_sel.GetLast().m_nLine;
        if (m_sel.m_nMode != SelectLines && m_sel.GetLast().m_nCol == 0)
            --last;
        {
            Frozen frozen(*this);
            const SECEditSelection selection = m_sel;
            const SECEditLineCol caret = m_caret;
            SECEdit::Attempt attempt(*m_pEdit);
            m_sel.Clear();
            const size_t t = TabSize();
            const std::optional<int> rewritten = RewriteLines(first, last, [&](std::wstring_view line, std::wstring& out) {
                // A leading tab, or up to a tab's width of blanks.
                size_t count = 0;
                // One leading tab, or up to a tab size of leading spaces, is removed. With size 4,
                // six spaces leave two, and a tab followed by two spaces leaves the two spaces.
                if (!line.empty() && line[0] == L'\t')
                    count = 1;
                else
                    while (count < t && count < line.size() && line[count] == L' ')
                        ++count;
                out += line.substr(count);
            });
            if (!rewritten) {
                TakeBackRefused(attempt, selection, caret);
                return;
            }
            attempt.Keep();
            last = *rewritten;
        }
        m_sel.Set({ first, 0 }, { last, LineLength(last) }, SelectLines);
        if (!caretAtEnd)
            m_sel.Set({ last, LineLength(last) }, { first, 0 }, SelectLines);
        SetCaretPosition(caretAtEnd ? last : first, caretAtEnd ? LineLength(last) : 0, FALSE);
        RepaintLines(first, last);
        return;
    }
    ClearSelection(TRUE);
    const int d = DisplayColumn(m_caret);
    const int t = TabSize();
    if (d == 0)
        return;
    if (t == 1) {
        MoveCharLeft();
    } else if (d < t) {
        MoveHome();
    } else {
        // Back to the previous tab stop: with size 4, column 10 goes back 2 to 8, and column 8
        // goes back 4 to 4.
        const int back = d % t == 0 ? t : d % t;
        SetCaretPosition(m_caret.m_nLine, ColumnFromDisplay(m_caret.m_nLine, d - back), TRUE);
    }
    AfterMove(TRUE);
}

// Deletes the selection or the character before the caret. From virtual space it only moves the
// caret to the line end. If the deletion fails, the caret is put back where it was.
void SECEditController::Backspace()
{
    if (!IsEditable())
        return;
    if (SelectionExists()) {
        ReplaceSelection(CString());
        return;
    }
    if (m_caret.m_nLine == 0 && m_caret.m_nCol == 0)
        return;
    if (m_caret.m_nCol > LineLength(m_caret.m_nLine)) {
        SetCaretPosition(m_caret.m_nLine, LineLength(m_caret.m_nLine), FALSE);
        AfterMove(TRUE);
        return;
    }
    const SECEditLineCol caret = m_caret;
    MoveCharLeft();
    if (!DeleteCharAfterCaret())
        SetCaretPosition(caret.m_nLine, caret.m_nCol, FALSE);
    EnsureCaretVisible();
}

void SECEditController::DeleteChar()
{
    if (!IsEditable())
        return;
    DeleteCharAfterCaret();
}

// The word-move finds the far end of the deletion; the caret is then put back, and the span
// between the two is selected and deleted as a stream.
void SECEditController::DeleteWord(BOOL right)
{
    if (!IsEditable())
        return;
    const SECEditLineCol caret = m_caret;
    right ? MoveWordRight(TRUE) : MoveWordLeft(TRUE);
    const SECEditLineCol other = m_caret;
    m_caret = caret;
    if (other == caret)
        return;
    ClearSelection(TRUE);
    m_sel.Set(caret, other, SelectStream);
    ReplaceSelection(CString());
}

// Selects the caret's lines and deletes them, first copying them to the clipboard when copy is
// set.
void SECEditController::CutLines(BOOL copy)
{
    if (!IsEditable())
        return;
    SelectCaretLines();
    if (copy)
        Copy();
    ReplaceSelection(CString());
}

void SECEditController::ChangeCase(BOOL upper)
{
    if (!IsEditable() || !SelectionExists())
        return;
    CString text;
    GetSelectionText(text);
    // The changed text replaces the selection in its own shape, column or stream, as one undo
    // group. The selection and caret are then restored, because the replacement cleared them.
    upper ? text.MakeUpper() : text.MakeLower();
    const SECEditSelection kept = m_sel;
    const BOOL column = IsColumnSelection();
    {
        UndoGroup group(m_pEdit);
        Frozen frozen(*this);
        ReplaceSelection(text, column);
    }
    m_sel = kept;
    SetCaretPosition(kept.m_end.m_nLine, kept.m_end.m_nCol, column);
    RepaintLines(kept.GetFirst().m_nLine, kept.GetLast().m_nLine);
}

void SECEditController::ToggleOverwrite()
{
    m_pEdit->SetOverwrite(!m_pEdit->IsOverwrite());
}

// ---- clipboard -----------------------------------------------------------------------------

CString SECEditController::TextToCopy(BOOL& column)
{
    CString text;
    column = FALSE;
    if (SelectionExists()) {
        GetSelectionText(text);
        column = IsColumnSelection();
    } else {
        // The caret's line with the line break it has (the last line has none).
        m_pEdit->GetText(text, m_caret.m_nLine, 0, -1, -1);
    }
    return text;
}

void SECEditController::Copy()
{
    BOOL column = FALSE;
    const CString text = TextToCopy(column);
    PutOnClipboard(m_hWnd, text, column);
}

// Without a selection, only a copy takes the caret's line. A drag passes FALSE, so with no
// selection it gets null and no drag starts.
std::unique_ptr<COleDataSource> SECEditController::CreateDataSource(BOOL copy)
{
    BOOL column = FALSE;
    CString text;
    if (copy || SelectionExists())
        text = TextToCopy(column);
    if (text.IsEmpty())
        return nullptr;
    auto source = std::make_unique<COleDataSource>();
    source->CacheGlobalData(CF_UNICODETEXT, BlockWithText(text));
    if (column)
        source->CacheGlobalData(static_cast<CLIPFORMAT>(ColumnSelectFormat()), ColumnMarker());
    return source;
}

BOOL SECEditController::GetClipboardText(COleDataObject* data, CString& text, BOOL* column)
{
    text.Empty();
    if (column)
        *column = FALSE;
    HGLOBAL memory = data ? data->GetGlobalData(CF_UNICODETEXT) : nullptr;
    if (!memory)
        return FALSE;
    const auto* chars = static_cast<const wchar_t*>(::GlobalLock(memory));
    // The block may be larger than its text, so the text stops at the first null or at the block's
    // end, whichever comes first.
    const std::size_t size = ::GlobalSize(memory) / sizeof(wchar_t);
    // The block need not end with a terminator.
    text = CString(std::wstring(chars, std::find(chars, chars + size, L'\0')));
    ::GlobalUnlock(memory);
    ::GlobalFree(memory);
    if (column)
        *column = data->IsDataAvailable(static_cast<CLIPFORMAT>(ColumnSelectFormat()));
    // Empty dropped text counts as a failure, so nothing is inserted.
    return !text.IsEmpty();
}

void SECEditController::Cut()
{
    if (!IsEditable())
        return;
    Copy();
    ReplaceSelection(CString());
}

// An empty clipboard is silent. Only a refusal caused by a limit is explained on the status bar.
void SECEditController::Paste()
{
    if (!IsEditable())
        return;
    CString text;
    BOOL column = FALSE;
    DWORD refusal = ERROR_SUCCESS;
    if (!ReadClipboard(m_hWnd, text, column, refusal)) {
        if (const CString why = RefusedPasteText(refusal); !why.IsEmpty())
            SayOnStatusBar(m_hWnd, why);
        return;
    }
    ReplaceSelection(text, column);
}

// Clears the selection, moves the caret to the clicked point and inserts the primary selection's
// text there, replacing nothing. Empty text does nothing.
void SECEditController::PastePrimary(CPoint client)
{
    if (!IsEditable())
        return;
    const CString text = ::GetPrimarySelectionText().c_str();
    if (text.IsEmpty())
        return;
    ClearSelection(TRUE);
    SetCaretFromPoint(client.x, client.y, FALSE);
    ReplaceSelection(text);
    EnsureCaretVisible();
}
