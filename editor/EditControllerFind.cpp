// Find, replace, mark all and the line flags (bookmarks) of the editor's controller.

#include "editor/EditController.h"

#include "editor/EditBusyRun.h"

#include "editor/EditRegExp.h"
#include "editor/EditReplaceAll.h"
#include "platform/base/ChosenWait.h"
#include "platform/base/LineBreaks.h"
#include "platform/base/MessageBox.h"
#include "editor/EditResource.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// Replace-all edits blocks of whole lines about this long, and reads a longer line in parts this long:
// 256 K characters, or fewer where FORMULON_REPLACE_ALL_BLOCK chooses them as a replace-all starts, so
// that the tests show a long line's parts with a line of a few small ones.
int ReplaceAllBlock()
{
    constexpr std::uint32_t chars = 1 << 18;
    return static_cast<int>(ChosenLimit("FORMULON_REPLACE_ALL_BLOCK", chars).value_or(chars));
}

// The text of the lines [first, last], the last up to lastColumn, length characters in all, read in
// parts of partLength characters with keepGoing asked between them: false when it said no.
bool ReadInParts(SECEdit& edit, int first, int last, int lastColumn, size_t length, int partLength, std::wstring& text,
                 const std::function<bool()>& keepGoing)
{
    text.clear();
    text.reserve(length); // growing it would copy it all at once
    for (int line = first; line <= last; ++line) {
        const int end = line < last ? edit.GetBuffer()->GetLineLengthWithEnd(line) : lastColumn;
        for (int column = 0; column < end;) {
            if (!text.empty() && !keepGoing())
                return false;
            const int partEnd = std::min(end, column + partLength);
            CString part;
            if (!edit.GetText(part, line, column, line, partEnd))
                return false;
            text += part.view();
            column = partEnd;
        }
    }
    return true;
}

// The string id with %1, %2... standing for the texts, in one pass, so that a text holding "%2"
// stays as it is.
CString WithTexts(UINT id, std::initializer_list<CString> texts)
{
    CString format;
    format.LoadString(id);
    const std::wstring_view view = format.view();
    std::wstring message;
    for (size_t i = 0; i < view.size(); ++i) {
        const size_t number = i + 1 < view.size() && view[i] == L'%' ? static_cast<size_t>(view[i + 1] - L'1') : texts.size();
        if (number < texts.size()) {
            message += (texts.begin() + number)->view();
            ++i;
        } else {
            message += view[i];
        }
    }
    return CString(message);
}

CString WithText(UINT id, const CString& text)
{
    return WithTexts(id, { text });
}

} // namespace

void SECEditController::ShowMessage(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

EditFindRequest SECEditController::MakeRequest(const _SEC_FIND_REPLACE_STATE& state) const
{
    EditFindRequest request;
    request.pattern = state.strFind;
    request.forward = state.bSearchDown != FALSE;
    request.wrap = true;
    request.matchCase = state.bMatchCase != FALSE;
    request.wholeWord = state.bWholeWord != FALSE;
    request.regularExpression = state.bRegExp != FALSE;
    return request;
}

CString SECEditController::GetFindTextAtCaret()
{
    if (SelectionExists() && m_sel.GetFirst().m_nLine == m_sel.GetLast().m_nLine && !IsColumnSelection()) {
        if (m_sel.GetLast().m_nCol - m_sel.GetFirst().m_nCol > SuggestedFindTextLimit)
            return CString();
        CString text;
        GetSelectionText(text);
        return text;
    }
    return GetWordAtCaret();
}

void SECEditController::SelectMatch(int line, int column, int length)
{
    ClearSelection(TRUE);
    if (length == 0) { // an empty match: the caret at its place
        SetCaretPosition(line, column, FALSE);
        EnsureCaretVisible();
        PublishSelection();
        return;
    }
    // A match may run over line breaks of any kind (a regular expression's): its end is found in the text.
    int endLine = line, endCol = column + length;
    if (ISECEditBuffer* buffer = m_pEdit->GetBuffer()) {
        const int start = buffer->LineColToOffset(line, column);
        int l = 0, c = 0;
        if (start >= 0 && buffer->OffsetToLineCol(start + length, l, c)) {
            endLine = l;
            endCol = c;
        }
    }
    SetCaretPosition(line, column, FALSE);
    EnsureCaretVisible();
    m_sel.SetCaret(m_caret, SelectStream);
    SetCaretPosition(endLine, endCol, FALSE);
    EnsureCaretVisible();
    int first = 0, last = 0;
    m_sel.MoveEnd(m_caret.m_nLine, m_caret.m_nCol, first, last);
    RepaintLines(m_sel.GetFirst().m_nLine, m_sel.GetLast().m_nLine);
    PublishSelection();
}

void SECEditController::CenterLine(int line)
{
    const int visible = m_pViewport->GetVisibleLineCount();
    const int top = m_pViewport->GetTopLine();
    const int wanted = std::max(line - visible / 2, 0);
    if (wanted != top)
        ScrollLines(wanted - top, 0);
}

BOOL SECEditController::FindNext(_SEC_FIND_REPLACE_STATE& state)
{
    if (!PatternIsValid(state))
        return FALSE;
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    if (!buffer)
        return FALSE;
    // From the end of the match found last (one character further after an empty one, as a global
    // search goes on), else from the selection or the caret.
    if (const std::optional<ShownMatch> shown = ShownMatchIfCurrent(state)) {
        const EditMatch& match = shown->match;
        return FindFrom(state, state.bSearchDown ? match.offset + match.length : match.offset, match.length == 0);
    }
    SECEditLineCol start = m_caret;
    if (SelectionExists())
        start = state.bSearchDown ? m_sel.GetLast() : m_sel.GetFirst();
    return FindFrom(state, buffer->LineColToOffset(start.m_nLine, start.m_nCol), false);
}

BOOL SECEditController::FindFrom(_SEC_FIND_REPLACE_STATE& state, int start, bool pastEmptyMatch)
{
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    EditFindRequest request = MakeRequest(state);
    request.pastEmptyMatch = pastEmptyMatch && request.regularExpression;
    // The match on show, found again, ends the search.
    std::optional<EditMatch> showing;
    if (const std::optional<ShownMatch> shown = ShownMatchIfCurrent(state))
        showing = shown->match;
    else if (SelectionExists())
        showing = EditMatch { OffsetOf(m_sel.GetFirst()), OffsetOf(m_sel.GetLast()) - OffsetOf(m_sel.GetFirst()) };
    if (state.strFind != m_strFind) {
        m_strFind.Empty();
        m_nFindCount = 0;
    }
    int startLine = 0, startColumn = 0, line = 0, column = 0;
    bool empty = false;
    // A long search shows the busy cursor and lets the windows paint; Esc ends it with the
    // selection as it was.
    EditBusyRun busy;
    const int length = state.strFind.IsEmpty() || !buffer->OffsetToLineCol(start, startLine, startColumn)
        ? 0
        : m_pEdit->Find(startLine, startColumn, line, column, request, -1, -1, &empty, [&] { return busy.KeepGoing(); });
    busy.Finish();
    if (busy.Stopped() || ToldSearchGaveUp(state)) {
        m_strFind.Empty();
        m_nFindCount = 0;
        m_shownMatch.reset();
        return FALSE;
    }
    if (length > 0) {
        const EditMatch match { buffer->LineColToOffset(line, column), empty ? 0 : length };
        if (m_nFindCount != 0 && showing == match) {
            ShowMessage(WithText(IDS_EDIT_FINISHED_SEARCH, state.strFind));
            m_strFind.Empty();
            m_nFindCount = 0;
            m_shownMatch.reset();
            return FALSE;
        }
        // The caret takes a CR LF as one unit: an end of the match inside one is shown outside it.
        int shownFrom = match.offset, shownTo = match.offset + match.length;
        if (match.length > 0 && InsideLineBreak(shownFrom))
            --shownFrom;
        if (match.length > 0 && InsideLineBreak(shownTo))
            ++shownTo;
        int shownLine = line, shownColumn = column;
        buffer->OffsetToLineCol(shownFrom, shownLine, shownColumn);
        SelectMatch(shownLine, shownColumn, shownTo - shownFrom);
        CenterLine(shownLine);
        m_strFind = state.strFind;
        m_nFindCount = 1;
        // Where the search that found it began (at the text's start once it wrapped round; past an
        // empty match a match at the start is a longer one).
        const bool wrapped = match.offset < start || (request.pastEmptyMatch && match.offset == start && match.length == 0);
        m_shownMatch = ShownMatch { match, shownFrom, shownTo, wrapped ? 0 : start, !wrapped && request.pastEmptyMatch };
        return TRUE;
    }
    ShowMessage(WithText(state.bNotFoundMessage ? IDS_EDIT_CANNOT_FIND : IDS_EDIT_FINISHED_SEARCH, state.strFind));
    m_strFind.Empty();
    m_nFindCount = 0;
    m_shownMatch.reset();
    ClearSelection(TRUE);
    return FALSE;
}

int SECEditController::OffsetOf(SECEditLineCol place)
{
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    return buffer ? buffer->LineColToOffset(place.m_nLine, std::min(place.m_nCol, LineLength(place.m_nLine))) : -1;
}

bool SECEditController::InsideLineBreak(int offset)
{
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    int line = 0, column = 0;
    return buffer && buffer->OffsetToLineCol(offset, line, column) && column > LineLength(line);
}

std::optional<SECEditController::ShownMatch> SECEditController::ShownMatchIfCurrent(const _SEC_FIND_REPLACE_STATE& state)
{
    if (!m_shownMatch || state.strFind != m_strFind || IsColumnSelection())
        return std::nullopt;
    const int from = SelectionExists() ? OffsetOf(m_sel.GetFirst()) : OffsetOf(m_caret);
    const int to = SelectionExists() ? OffsetOf(m_sel.GetLast()) : from;
    if (from != m_shownMatch->shownFrom || to != m_shownMatch->shownTo)
        return std::nullopt;
    return m_shownMatch;
}

BOOL SECEditController::PatternIsValid(const _SEC_FIND_REPLACE_STATE& state)
{
    if (!state.bRegExp || state.strFind.IsEmpty())
        return TRUE;
    SECEditRegExp regExp;
    CString reason;
    int offset = 0;
    try {
        if (!regExp.Initialize())
            return TRUE; // no engine: a search finds nothing
        regExp.SetPattern(state.strFind);
        if (!regExp.GetPatternError(reason, offset))
            return TRUE;
    } catch (CException* error) {
        error->Delete();
        return TRUE;
    }
    ShowMessage(WithTexts(IDS_EDIT_INVALID_REGEXP, { state.strFind, reason, CString(std::to_wstring(offset)) }));
    return FALSE;
}

bool SECEditController::ToldSearchGaveUp(const _SEC_FIND_REPLACE_STATE& state)
{
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    int line = 0, column = 0;
    if (!buffer || buffer->RegexGaveUpAt() < 0 || !buffer->OffsetToLineCol(buffer->RegexGaveUpAt(), line, column))
        return false;
    ShowMessage(WithTexts(IDS_EDIT_REGEXP_GAVE_UP, { state.strFind, CString(std::to_wstring(line + 1)) }));
    return true;
}

std::optional<EditMatch> SECEditController::CurrentMatch(const _SEC_FIND_REPLACE_STATE& state, EditMatchGroups* groups)
{
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    if (IsColumnSelection() || !buffer)
        return std::nullopt;
    // The match found again by a search from where the one that found it began (\K may have set
    // its start after that), or from the selection's start.
    EditMatch candidate;
    int searchFrom = 0;
    bool pastEmptyMatch = false;
    if (const std::optional<ShownMatch> shown = ShownMatchIfCurrent(state)) {
        candidate = shown->match;
        searchFrom = shown->searchFrom;
        pastEmptyMatch = shown->searchPastEmptyMatch;
    } else if (SelectionExists()) {
        candidate = { OffsetOf(m_sel.GetFirst()), OffsetOf(m_sel.GetLast()) - OffsetOf(m_sel.GetFirst()) };
        searchFrom = candidate.offset;
    } else {
        return std::nullopt;
    }
    EditFindRequest request = MakeRequest(state);
    request.forward = true;
    request.wrap = false;
    request.pastEmptyMatch = pastEmptyMatch;
    const std::vector<EditMatch> matches = buffer->FindAll(searchFrom, candidate.offset + candidate.length, request, {}, groups);
    if (buffer->RegexGaveUpAt() >= 0 || matches.empty() || matches.front() != candidate)
        return std::nullopt;
    return candidate;
}

BOOL SECEditController::NeedsFindBeforeReplace(_SEC_FIND_REPLACE_STATE& state)
{
    return !CurrentMatch(state, nullptr);
}

namespace {

// The replacement of each match of one run: the state's replacement text, or for a regular
// expression that text expanded from the match and its groups as the search found them in the
// whole text: $& is the whole match, over line breaks too, and $` and $' the text of the match's
// lines before and after it (as a script's RegExp.Replace makes it on the subject of those lines).
class Substitution {
public:
    explicit Substitution(const _SEC_FIND_REPLACE_STATE& state) : m_state(state) {}

    // The match and its groups, at offsets in the text, lie in piece, which starts at a line's
    // start, pieceStart in the text, and ends at a line's end; one object is asked about one piece
    // only, its matches in order.
    CString For(std::wstring_view piece, int pieceStart, const EditMatch& match, std::span<const std::pair<int, int>> groups)
    {
        if (!m_state.bRegExp)
            return m_state.strReplace;
        const size_t at = std::min(static_cast<size_t>(std::max(match.offset - pieceStart, 0)), piece.size());
        const size_t end = std::min(at + static_cast<size_t>(std::max(match.length, 0)), piece.size());
        const size_t subjectStart = LineAround(piece, at).first;
        const size_t subjectEnd = std::max(LineAround(piece, end).second, end);
        m_groups.clear();
        for (const auto& [start, length] : groups) {
            const long long inPiece = static_cast<long long>(start) - pieceStart;
            if (start >= 0 && inPiece >= 0 && inPiece + length <= static_cast<long long>(piece.size()))
                m_groups.emplace_back(piece.substr(static_cast<size_t>(inPiece), length));
            else
                m_groups.emplace_back(std::nullopt);
        }
        const std::wstring_view subject = piece.substr(subjectStart, subjectEnd - subjectStart);
        return CString(SECEditRegExp::Expand(m_state.strReplace.view(), subject, at - subjectStart, end - at, m_groups));
    }

private:
    // The line of the piece around position, without its line break (a place inside a CR LF is in
    // the line the CR LF ends): each line is looked for once.
    std::pair<size_t, size_t> LineAround(std::wstring_view piece, size_t position)
    {
        if (position < m_lineStart || position > m_lineEnd) {
            const bool insideBreak = position > 0 && position < piece.size() && linebreak::Inside(piece[position - 1], piece[position]);
            const size_t end = insideBreak ? position - 1 : position;
            const size_t lastBreakChar = end == 0 ? std::wstring_view::npos : piece.find_last_of(L"\r\n", end - 1);
            m_lineStart = lastBreakChar == std::wstring_view::npos ? 0 : lastBreakChar + 1;
            m_lineEnd = std::min(piece.find_first_of(L"\r\n", end), piece.size());
        }
        return { m_lineStart, m_lineEnd };
    }

    const _SEC_FIND_REPLACE_STATE& m_state;
    size_t m_lineStart = 1;
    size_t m_lineEnd = 0;
    std::vector<std::optional<std::wstring_view>> m_groups;
};

// Whether a replacement names a group ($1...$99): only then do the groups' own lines matter.
bool NamesGroup(const CString& replacement)
{
    const std::wstring_view text = replacement.view();
    for (size_t at = text.find(L'$'); at != std::wstring_view::npos && at + 1 < text.size(); at = text.find(L'$', at + 1)) {
        if (text[at + 1] == L'$')
            ++at;
        else if (text[at + 1] >= L'0' && text[at + 1] <= L'9')
            return true;
    }
    return false;
}

void ShowLineTooLong(int maximum)
{
    CString message;
    message.LoadString(IDS_EDIT_LINE_TOO_LONG);
    CString text;
    text.Format(message.GetString(), maximum);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Whether every line of text is within the model's maximum width.
bool LinesFit(const SECEdit& edit, std::wstring_view text)
{
    bool fit = true;
    linebreak::ForEachLine(text, [&](std::wstring_view line, bool) {
        const int length = static_cast<int>(line.size());
        fit = fit && edit.ConvertColumn(length, 0, line.data(), length, nullptr) <= edit.GetMaxLineLength();
    });
    return fit;
}

} // namespace

CString SECEditController::MatchReplacement(const _SEC_FIND_REPLACE_STATE& state, const EditMatch& match, const EditMatchGroups& groups)
{
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    if (!state.bRegExp || !buffer)
        return state.strReplace;
    // Expanded from the lines that hold the match and its groups.
    int start = match.offset, end = match.offset + match.length;
    const auto spans = groups.perMatch > 0 ? groups.Of(0) : std::span<const std::pair<int, int>>();
    for (const auto& [groupStart, groupLength] : spans) {
        if (groupStart >= 0) {
            start = std::min(start, groupStart);
            end = std::max(end, groupStart + groupLength);
        }
    }
    int startLine = 0, endLine = 0, column = 0, endColumn = 0;
    CString text;
    if (!buffer->OffsetToLineCol(start, startLine, column) || !buffer->OffsetToLineCol(end, endLine, endColumn)
        || !m_pEdit->GetText(text, startLine, 0, endLine, std::max(buffer->GetLineLength(endLine), endColumn)))
        return state.strReplace;
    return Substitution(state).For(text.view(), buffer->LineColToOffset(startLine, 0), match, spans);
}

// The current match replaced by the state's replacement, unless a line would grow too long.
// FALSE after telling the user so.
static BOOL FitsOnLine(SECEdit& edit, const CString& lineBefore, const CString& replacement, const CString& lineAfter)
{
    if (LinesFit(edit, (lineBefore + replacement + lineAfter).view()))
        return TRUE;
    ShowLineTooLong(edit.GetMaxLineLength());
    return FALSE;
}

BOOL SECEditController::Replace(_SEC_FIND_REPLACE_STATE& state)
{
    if (IsReadOnly()) {
        CString message;
        message.LoadString(IDS_EDIT_READ_ONLY_REPLACE);
        ShowMessage(message);
        return FALSE;
    }
    EditMatchGroups groups;
    const std::optional<EditMatch> match = CurrentMatch(state, state.bRegExp ? &groups : nullptr);
    if (!match)
        return FindNext(state);
    const CString replacement = MatchReplacement(state, *match, groups);
    // What shows the match (the selection, or the caret for an empty one) may hold the rest of a
    // line break the match ends inside: that part is written back as it stands.
    const SECEditLineCol first = SelectionExists() ? m_sel.GetFirst() : m_caret;
    const SECEditLineCol last = SelectionExists() ? m_sel.GetLast() : m_caret;
    const int shownFrom = OffsetOf(first);
    CString shown;
    if (SelectionExists())
        GetSelectionText(shown);
    const CString written = shown.Left(match->offset - shownFrom) + replacement + shown.Mid(match->offset + match->length - shownFrom);
    if (!FitsOnLine(*m_pEdit, LineText(first.m_nLine).Left(first.m_nCol), written, LineText(last.m_nLine).Mid(last.m_nCol)))
        return FALSE;
    if (!ReplaceSelection(written))
        return FALSE;
    m_shownMatch.reset();
    // The search goes on from the replacement's end, one character further after an empty match,
    // as Replace All's search does.
    return FindFrom(state, shownFrom + (match->offset - shownFrom) + replacement.GetLength(), match->length == 0);
}

// Every match of the document (or of the selection) found in one pass, and the lines from the
// first match to the last replaced in blocks of whole lines, one edit each (a longer line in
// parts): one undo step, in time linear in the text, with no copy of a big text whole.
int SECEditController::ReplaceAll(_SEC_FIND_REPLACE_STATE& state)
{
    if (IsReadOnly()) {
        CString message;
        message.LoadString(IDS_EDIT_READ_ONLY_REPLACE);
        ShowMessage(message);
        return 0;
    }
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    if (state.strFind.IsEmpty() || !buffer || !PatternIsValid(state))
        return 0;
    const bool inSelection = state.bSelectionOnly && SelectionExists();
    int from = 0, to = INT_MAX;
    if (inSelection) {
        const SECEditLineCol first = m_sel.GetFirst(), last = m_sel.GetLast();
        from = buffer->LineColToOffset(first.m_nLine, first.m_nCol);
        to = buffer->LineColToOffset(last.m_nLine, std::min(last.m_nCol, LineLength(last.m_nLine)));
    }
    EditFindRequest request = MakeRequest(state);
    request.forward = true;
    request.wrap = false;
    // A long run shows the busy cursor and lets the windows paint between pieces of its work; Esc,
    // up to the end of the last block's writing, ends it with the text as it was.
    EditBusyRun busy;
    const std::function<bool()> keepGoing = [&] { return busy.KeepGoing(); };
    bool cancelled = false;
    EditMatchGroups groups;
    std::vector<EditMatch> matches = buffer->FindAll(from, to, request, [&] {
        cancelled = !keepGoing();
        return !cancelled;
    }, request.regularExpression ? &groups : nullptr);
    if (cancelled)
        matches.clear();
    if (!cancelled && buffer->RegexGaveUpAt() >= 0) {
        busy.Finish();
        ToldSearchGaveUp(state);
        return 0;
    }
    const int blockChars = ReplaceAllBlock();
    // A longer line is written in parts twice as long: each write also costs the editor work that
    // grows with the line (its colours, the caret's place), so the parts are fewer than the blocks.
    const size_t linePart = 2 * static_cast<size_t>(blockChars);
    const std::vector<EditReplaceAllBlock> blocks
        = SplitReplaceAllBlocks(*buffer, matches, blockChars, NamesGroup(state.strReplace) ? &groups : nullptr);

    int replacements = 0;
    bool lineTooLong = false;
    bool writeFailed = false;
    int caretLine = 0, caretOffset = 0; // the end of the last replacement, from caretLine's start
    SECEditLineCol firstChange; // the end of the first match, in the text as it was
    const EditLineWidthLimit limit { m_pEdit->TabSize(), m_pEdit->GetMaxLineLength() };
    {
        Frozen frozen(*this);
        // One step, taken back whole where the run ends early: Esc, a line that would grow too
        // wide, a write the model refuses or memory that runs out leave the text as it was.
        SECEdit::Attempt attempt(*m_pEdit);
        int lineShift = 0; // the lines the blocks before added
        try {
            for (const EditReplaceAllBlock& block : blocks) {
                if (&block != &blocks.front() && !keepGoing()) {
                    cancelled = true;
                    break;
                }
                const int firstLine = block.firstLine + lineShift, lastLine = block.lastLine + lineShift;
                const int lastColumn = buffer->GetLineLength(lastLine);
                const std::span<const EditMatch> own(matches.data() + block.first, matches.data() + block.last);
                std::wstring copy;
                std::wstring_view piece;
                // A long line is read in parts too: at once, the model would copy it all wide.
                const int pieceLength = buffer->LineColToOffset(lastLine, lastColumn) - buffer->LineColToOffset(firstLine, 0);
                if (pieceLength > blockChars) {
                    if (!ReadInParts(*m_pEdit, firstLine, lastLine, lastColumn, pieceLength, blockChars, copy, keepGoing)) {
                        cancelled = true;
                        break;
                    }
                    piece = copy;
                } else {
                    const wchar_t* chars = nullptr;
                    const int length = m_pEdit->GetLinePointer(chars, firstLine, 0, lastLine, lastColumn);
                    if (length >= 0 && chars) {
                        piece = std::wstring_view(chars, length);
                    } else {
                        CString text;
                        m_pEdit->GetText(text, firstLine, 0, lastLine, lastColumn);
                        copy = text.view();
                        piece = copy;
                    }
                }
                Substitution substitution(state);
                const EditReplaceAllText replaced = BuildReplaceAllText(piece, block.start, own,
                    [&](std::wstring_view text, size_t match) {
                        const size_t found = block.first + match;
                        return substitution.For(text, block.start, matches[found], groups.Of(found));
                    },
                    limit, keepGoing, linePart);
                if (replaced.cancelled || (busy.Started() && !keepGoing())) {
                    cancelled = true;
                    break;
                }
                if (replaced.lineTooLong) {
                    lineTooLong = true;
                    break;
                }
                if (replaced.replaced > 0) {
                    if (replacements == 0) {
                        ClearSelection(TRUE);
                        buffer->OffsetToLineCol(own.front().offset + own.front().length, firstChange.m_nLine, firstChange.m_nCol);
                    }
                    const int linesBefore = m_pEdit->GetLineCount();
                    // A long line goes in parts, with the windows painted between them.
                    const std::vector<EditReplaceAllWrite> writes = ReplaceAllWrites(replaced);
                    for (const EditReplaceAllWrite& write : writes) {
                        if (&write != &writes.front() && !keepGoing()) {
                            cancelled = true;
                            break;
                        }
                        const SECEditLineCol& start = write.range.m_start;
                        const SECEditLineCol& end = write.range.m_end;
                        if (!m_pEdit->ReplaceText(SECEditLineColPair(firstLine + start.m_nLine, start.m_nCol, firstLine + end.m_nLine, end.m_nCol),
                                replaced.text.c_str() + write.from, static_cast<int>(write.to - write.from))) {
                            writeFailed = true;
                            break;
                        }
                    }
                    if (cancelled || writeFailed)
                        break;
                    lineShift += m_pEdit->GetLineCount() - linesBefore;
                    replacements += replaced.replaced;
                    caretLine = firstLine;
                    caretOffset = replaced.endOfLast;
                }
            }
        } catch (const std::bad_alloc&) {
            writeFailed = true;
        }
        // An Esc pressed while the last block was written still counts.
        cancelled = cancelled || (busy.Started() && !keepGoing());
        int line = 0, column = 0;
        if (cancelled || writeFailed || lineTooLong) {
            // Taken back with the windows painted between its parts, not to be given up.
            SECEdit::PacedSteps paced(*m_pEdit, [&busy] { busy.Paint(); });
            attempt.Revert();
            replacements = 0;
        } else {
            const bool placed = replacements > 0 && buffer->OffsetToLineCol(buffer->LineColToOffset(caretLine, 0) + caretOffset, line, column);
            // Undone, the caret goes back to where the first change was; redone, after the last.
            if (placed)
                attempt.SetCaretPlaces(firstChange, { line, column });
            attempt.Keep();
            if (placed)
                SetCaretPosition(line, column, FALSE);
        }
    }
    busy.Finish();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (cancelled)
        return replacements;
    if (writeFailed) {
        CString message;
        message.LoadString(IDS_EDIT_REPLACE_FAILED);
        ShowMessage(message);
        return replacements;
    }
    if (lineTooLong) {
        ShowLineTooLong(m_pEdit->GetMaxLineLength());
        return 0;
    }
    if (replacements == 0) {
        ShowMessage(WithText(IDS_EDIT_FINISHED_SEARCH, state.strFind));
        return 0;
    }
    CString format, message;
    format.LoadString(inSelection ? IDS_EDIT_REPLACED_SELECTION : IDS_EDIT_REPLACED_DOCUMENT);
    message.Format(format.GetString(), replacements);
    ShowMessage(message);
    return replacements;
}

// The lines holding a match found in one pass over the text, wrapping round from the caret: the
// first of them in the search's direction takes the caret. A long search shows the busy cursor and
// lets the windows paint; Esc ends it with no line marked.
int SECEditController::MarkAll(_SEC_FIND_REPLACE_STATE& state)
{
    ISECEditBuffer* buffer = m_pEdit->GetBuffer();
    if (state.strFind.IsEmpty() || !buffer || !PatternIsValid(state))
        return 0;
    SECEditLineCol position = m_caret;
    if (SelectionExists())
        position = state.bSearchDown ? m_sel.GetLast() : m_sel.GetFirst();
    const EditFindRequest request = MakeRequest(state);
    EditBusyRun busy;
    const std::vector<EditMatch> matches = buffer->FindAll(0, INT_MAX, request, [&] { return busy.KeepGoing(); });
    busy.Finish();
    if (busy.Stopped() || ToldSearchGaveUp(state))
        return 0;
    if (matches.empty()) {
        CString message;
        message.Format(L"Cannot find the string '%s'.", state.strFind.GetString());
        ShowMessage(message);
        return 0;
    }
    // The match the search meets first: forward the first at or after the position, backward the
    // last ending before it; else, wrapping round, the first or the last of the text.
    const int start = buffer->LineColToOffset(position.m_nLine, std::min(position.m_nCol, LineLength(position.m_nLine)));
    const EditMatch* first = nullptr;
    if (request.forward) {
        const auto after = std::find_if(matches.begin(), matches.end(), [&](const EditMatch& m) { return m.offset >= start; });
        first = after != matches.end() ? &*after : &matches.front();
    } else {
        const auto before = std::find_if(matches.rbegin(), matches.rend(), [&](const EditMatch& m) { return m.offset + m.length <= start; });
        first = before != matches.rend() ? &*before : &matches.back();
    }
    int firstMarked = 0;
    std::vector<int> lines;
    for (const EditMatch& match : matches) {
        int line = 0, column = 0;
        if (!buffer->OffsetToLineCol(match.offset, line, column))
            continue;
        if (&match == first)
            firstMarked = line;
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    }
    m_pEdit->SetLineFlagOn(lines, BookmarkFlag);
    const int marked = static_cast<int>(lines.size());
    ClearSelection(TRUE);
    SetCaretPosition(firstMarked, 0, FALSE);
    EnsureCaretVisible();
    m_pViewport->InvalidateGutter();
    return marked;
}

void SECEditController::FindKey(BOOL forward, BOOL wordAtCaret)
{
    _SEC_FIND_REPLACE_STATE& state = GetFindReplaceState();
    if (ActivateFindDialog())
        return;
    if (wordAtCaret) {
        state.bSearchDown = forward;
        const CString text = GetFindTextAtCaret();
        if (text.IsEmpty()) {
            ShowFindReplace(TRUE);
            return;
        }
        state.strFind = text;
        m_nFindCount = 0;
        FindNext(state);
        return;
    }
    if (state.strFind.IsEmpty()) {
        state.strFind = GetFindTextAtCaret();
        if (state.strFind.IsEmpty())
            return;
    }
    state.bSearchDown = forward;
    m_nFindCount = 0;
    FindNext(state);
}

void SECEditController::GoToFlag(int flag, BOOL forward)
{
    const int line = m_pEdit->FindLineWithFlag(m_caret.m_nLine, flag, forward);
    if (line < 0)
        return;
    ClearSelection(TRUE);
    SetCaretPosition(line, 0, FALSE);
    AfterMove(TRUE);
}

void SECEditController::MarkLine(int line)
{
    if (line < 0)
        line = m_caret.m_nLine;
    m_pEdit->ToggleLineFlag(line, SECEDIT_FLAG_HIGHLIGHT);
    RepaintLines(line, line);
    NotifyObservers();
}
