/*
 * Runs the editor's Find and Replace dialogs, modal or modeless, and reports each button press to
 * an ISECEditFindReplaceNotify owner. Every action goes through Notify. Notify reads the controls,
 * checks the text lengths, records the texts in the shared history deques and sets m_nAction
 * before calling the owner, which reads the options back through the getters. m_nDirection means
 * up or down in a Find dialog and selection or whole file in a Replace dialog. UpdateButtons and
 * ApplyRegExpRules bring the buttons back in line with it after each change. A modeless dialog
 * sends Closing to its owner once, from OnCancel or PostNcDestroy, and then deletes itself.
 */
#include "editor/EditFindReplaceDlg.h"

#include "editor/EditResource.h"
#include "platform/base/StringFormat.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Frame.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>

namespace {

// The id a combo box gives its edit.
constexpr int kComboEditId = 1001;

} // namespace

BEGIN_MESSAGE_MAP(SECEditLimitedCombo, CWnd)
    ON_CONTROL(EN_MAXTEXT, kComboEditId, OnEditFull)
END_MESSAGE_MAP()

void SECEditLimitedCombo::OnEditFull()
{
    // The combo's parent is the dialog. The status text goes to the frame at the root of the
    // dialog's owner, and nothing is shown when there is no owner or that root is not a permanent
    // CFrameWnd.
    const HWND owner = ::GetWindow(::GetParent(m_hWnd), GW_OWNER);
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(owner ? ::GetAncestor(owner, GA_ROOT) : nullptr));
    if (!frame)
        return;
    // The limit is read from the combo's own edit, where DDV_MaxChars put it (MaxTextLength, 128).
    const auto limit = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kComboEditId, EM_GETLIMITTEXT, 0, 0));
    frame->SetMessageText(CString(FormatWide(L"Text cut to %d characters, as many as the field takes.", limit)));
}

BEGIN_MESSAGE_MAP(SECEditFindReplaceDlg, CDialog)
    ON_BN_CLICKED(IDC_EDIT_REPLACE, OnReplace)
    ON_BN_CLICKED(IDC_EDIT_REPLACE_ALL, OnReplaceAll)
    ON_BN_CLICKED(IDC_EDIT_MARK_ALL, OnMarkAll)
    ON_CONTROL(CBN_SELCHANGE, IDC_EDIT_FIND_TEXT, OnFindSelChange)
    ON_CONTROL(CBN_EDITCHANGE, IDC_EDIT_FIND_TEXT, OnFindEditChange)
    ON_BN_CLICKED(IDC_EDIT_DIRECTION_FIRST, OnScope)
    ON_BN_CLICKED(IDC_EDIT_DIRECTION_SECOND, OnScope)
    ON_BN_CLICKED(IDC_EDIT_REGEXP, OnRegExp)
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

SECEditFindReplaceDlg::SECEditFindReplaceDlg(BOOL findOnly, ISECEditFindReplaceNotify* notify)
    : m_bFindOnly(findOnly), m_pNotify(notify)
{
}

UINT SECEditFindReplaceDlg::TemplateId() const
{
    return m_bFindOnly ? IDD_EDIT_FIND : IDD_EDIT_REPLACE;
}

INT_PTR SECEditFindReplaceDlg::DoModal()
{
    // Set before the dialog runs, because OnOK, OnReplaceAll, OnCancel and PostNcDestroy branch on
    // it.
    m_bModal = TRUE;
    // A template the caller set is kept; otherwise m_bFindOnly picks the Find or the Replace
    // template.
    if (!m_lpszTemplateName && !m_lpDialogTemplate)
        m_lpszTemplateName = MAKEINTRESOURCEW(TemplateId());
    return CDialog::DoModal();
}

BOOL SECEditFindReplaceDlg::CreateModeless(CWnd* owner)
{
    // Clearing m_bModal makes PostNcDestroy delete the object, so a modeless dialog must come from
    // new.
    m_bModal = FALSE;
    return Create(TemplateId(), owner);
}

void SECEditFindReplaceDlg::SetHistories(SECEditFindHistory* findHistory, SECEditFindHistory* replaceHistory)
{
    m_pFindHistory = findHistory;
    m_pReplaceHistory = replaceHistory;
}

// Only a Find dialog takes a direction here (1 down, 0 up); a Replace dialog ignores the call.
void SECEditFindReplaceDlg::SetSearchDown(BOOL down)
{
    if (m_bFindOnly)
        m_nDirection = down ? 1 : 0;
}

// Only a Replace dialog takes a scope here: the selection (0) only when asked for and
// SetSelectionExists reported one, otherwise the whole file (1).
void SECEditFindReplaceDlg::SetScopeFromSelection(BOOL useSelection)
{
    if (!m_bFindOnly)
        m_nDirection = useSelection && m_bSelectionExists ? 0 : 1;
}

void SECEditFindReplaceDlg::DoDataExchange(CDataExchange* dx)
{
    // A field shows its text exactly: choosing the history entry that begins with it would show
    // an older text, or the newest one in place of an empty field.
    auto exchangeText = [&](int id, CString& text) {
        if (dx->m_bSaveAndValidate) {
            DDX_CBString(dx, id, text);
        } else {
            dx->PrepareCtrl(id); // the limit below is the field's
            ShowComboText(id, text);
        }
        // On save, a text longer than MaxTextLength fails validation, so UpdateData(TRUE) returns
        // FALSE and Notify reports nothing.
        DDV_MaxChars(dx, text, MaxTextLength);
    };
    exchangeText(IDC_EDIT_FIND_TEXT, m_strFind);
    if (!m_bFindOnly)
        exchangeText(IDC_EDIT_REPLACE_TEXT, m_strReplace);
    DDX_Check(dx, IDC_EDIT_MATCH_CASE, m_bMatchCase);
    DDX_Check(dx, IDC_EDIT_WHOLE_WORD, m_bWholeWord);
    DDX_Check(dx, IDC_EDIT_REGEXP, m_bRegExp);
    DDX_Radio(dx, IDC_EDIT_DIRECTION_FIRST, m_nDirection);
}

BOOL SECEditFindReplaceDlg::OnInitDialog()
{
    // The -1 the constructor leaves means no choice was made, and it becomes down or whole file.
    // Without a selection a Replace dialog also falls back to the whole file, and the selection
    // radio is disabled below.
    if (m_nDirection < 0)
        m_nDirection = 1;
    if (!m_bFindOnly && !m_bSelectionExists)
        m_nDirection = 1;
    CDialog::OnInitDialog();
    // Subclassing lets SECEditLimitedCombo catch its edit's EN_MAXTEXT and report it on the status
    // bar.
    m_comboFind.SubclassDlgItem(IDC_EDIT_FIND_TEXT, this);
    if (!m_bFindOnly) {
        m_comboReplace.SubclassDlgItem(IDC_EDIT_REPLACE_TEXT, this);
        EnableItem(IDC_EDIT_DIRECTION_FIRST, m_bSelectionExists);
    }
    if (!m_bRegExpAvailable) {
        m_bRegExp = FALSE;
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_EDIT_REGEXP), SW_HIDE);
    }
    // The histories fill the lists; the texts given stay in the edit fields, the newest search
    // standing in for a search text not given.
    if (m_strFind.IsEmpty() && m_pFindHistory && !m_pFindHistory->empty())
        m_strFind = m_pFindHistory->front();
    FillCombo(IDC_EDIT_FIND_TEXT, m_pFindHistory);
    if (!m_bFindOnly)
        FillCombo(IDC_EDIT_REPLACE_TEXT, m_pReplaceHistory);
    // Written again because m_strFind may have just taken the newest history entry, after the base
    // class's first exchange.
    UpdateData(FALSE);
    ApplyRegExpRules();
    UpdateButtons();
    // The proposed text is selected, so that what the user types replaces it.
    if (HWND combo = ::GetDlgItem(m_hWnd, IDC_EDIT_FIND_TEXT)) {
        ::SetFocus(combo);
        ::SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        // FALSE tells the system that focus was set here, so it does not move focus to the first
        // control.
        return FALSE;
    }
    return TRUE;
}

void SECEditFindReplaceDlg::EnableItem(int id, BOOL enable)
{
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::EnableWindow(item, enable);
}

void SECEditFindReplaceDlg::FillCombo(int id, const SECEditFindHistory* history)
{
    HWND combo = ::GetDlgItem(m_hWnd, id);
    if (!combo)
        return;
    // CB_DELETESTRING returns how many items remain, so the loop empties the list and stops at 0
    // or on CB_ERR; the edit text is left as it is.
    while (::SendMessageW(combo, CB_DELETESTRING, 0, 0) > 0) {
    }
    if (!history)
        return;
    // OnFindSelChange maps a list index straight to the same history index, which holds while the
    // list keeps the order added here.
    for (const CString& entry : *history)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.GetString()));
}

void SECEditFindReplaceDlg::ShowComboText(int id, const CString& text)
{
    HWND combo = ::GetDlgItem(m_hWnd, id);
    if (!combo)
        return;
    const int length = ::GetWindowTextLengthW(combo);
    // The buffer is one longer than the reported length and zero-filled; resizing to the first
    // null keeps exactly what GetWindowTextW copied, even if it copied fewer characters.
    std::wstring shown(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    ::GetWindowTextW(combo, shown.data(), length + 1);
    shown.resize(std::wcslen(shown.c_str()));
    if (text.view() != shown)
        ::SetWindowTextW(combo, text.GetString());
}

// The texts used are recorded in the histories (an empty one is not), and the lists refilled;
// each field keeps the text it shows.
void SECEditFindReplaceDlg::UpdateHistories()
{
    // Moves the text to the front, drops any earlier equal entry and trims to HistoryLength: {"b",
    // "a"} with "a" becomes {"a", "b"}.
    auto record = [](SECEditFindHistory* history, const CString& text) {
        if (!history || text.IsEmpty())
            return;
        history->erase(std::remove(history->begin(), history->end(), text), history->end());
        history->push_front(text);
        while (history->size() > HistoryLength)
            history->pop_back();
    };
    record(m_pFindHistory, m_strFind);
    if (!m_bFindOnly)
        record(m_pReplaceHistory, m_strReplace);
    FillCombo(IDC_EDIT_FIND_TEXT, m_pFindHistory);
    ShowComboText(IDC_EDIT_FIND_TEXT, m_strFind);
    if (!m_bFindOnly) {
        FillCombo(IDC_EDIT_REPLACE_TEXT, m_pReplaceHistory);
        ShowComboText(IDC_EDIT_REPLACE_TEXT, m_strReplace);
    }
}

void SECEditFindReplaceDlg::UpdateButtons()
{
    const BOOL hasText = !m_strFind.IsEmpty();
    const BOOL wholeFile = m_nDirection == 1;
    // In a Replace dialog, OK (Find Next) and Replace are enabled only for the whole-file scope
    // (m_nDirection 1); Mark All and Replace All need only a non-empty search text.
    EnableItem(IDOK, hasText && (m_bFindOnly || wholeFile));
    EnableItem(IDC_EDIT_MARK_ALL, hasText);
    EnableItem(IDC_EDIT_REPLACE_ALL, hasText);
    EnableItem(IDC_EDIT_REPLACE, hasText && !m_bFindOnly && wholeFile);
}

void SECEditFindReplaceDlg::ApplyRegExpRules()
{
    if (!m_bRegExpAvailable)
        return;
    // A regular expression clears and disables Whole word. In a Find dialog it also forces
    // downward and disables Up, setting the controls directly because no exchange follows.
    if (m_bRegExp) {
        m_bWholeWord = FALSE;
        ::CheckDlgButton(m_hWnd, IDC_EDIT_WHOLE_WORD, BST_UNCHECKED);
        if (m_bFindOnly && m_nDirection != 1) {
            m_nDirection = 1;
            ::CheckRadioButton(m_hWnd, IDC_EDIT_DIRECTION_FIRST, IDC_EDIT_DIRECTION_SECOND, IDC_EDIT_DIRECTION_SECOND);
        }
    }
    EnableItem(IDC_EDIT_WHOLE_WORD, !m_bRegExp);
    if (m_bFindOnly)
        EnableItem(IDC_EDIT_DIRECTION_FIRST, !m_bRegExp);
}

BOOL SECEditFindReplaceDlg::Notify(int action)
{
    // Nothing is recorded or reported when the exchange fails, as when a text exceeds
    // MaxTextLength.
    if (!UpdateData(TRUE))
        return FALSE;
    UpdateHistories();
    // Set before the call, because the owner reads it back through IsFindNext, IsMarkAll and
    // IsReplace.
    m_nAction = action;
    // Without an owner every action counts as failed, so no button closes the dialog.
    return m_pNotify ? m_pNotify->OnFindReplaceCmd(*this) : FALSE;
}

void SECEditFindReplaceDlg::OnOK()
{
    // Only a modal Find dialog closes after a successful Find Next; a Replace dialog or a modeless
    // one stays open.
    if (Notify(FindNextAction) && m_bModal && m_bFindOnly)
        EndDialog(IDOK);
}

void SECEditFindReplaceDlg::OnReplace()
{
    Notify(ReplaceAction);
}

void SECEditFindReplaceDlg::OnReplaceAll()
{
    // The base CDialog::OnOK is called, not this class's OnOK, so ending the dialog does not
    // report a second Find Next.
    if (Notify(ReplaceAllAction) && m_bModal)
        CDialog::OnOK();
}

void SECEditFindReplaceDlg::OnMarkAll()
{
    if (Notify(MarkAllAction))
        CDialog::OnOK();
}

void SECEditFindReplaceDlg::OnCancel()
{
    if (m_bModal) {
        CDialog::OnCancel();
        return;
    }
    m_nAction = Closing;
    // std::exchange clears m_pNotify first, so the PostNcDestroy that DestroyWindow brings on does
    // not send Closing a second time.
    if (ISECEditFindReplaceNotify* notify = std::exchange(m_pNotify, nullptr))
        notify->OnFindReplaceCmd(*this);
    DestroyWindow();
}

void SECEditFindReplaceDlg::PostNcDestroy()
{
    if (m_bModal)
        return;
    // Destroyed without Cancel (its owner went first): the owner still hears that it closes.
    m_nAction = Closing;
    if (ISECEditFindReplaceNotify* notify = std::exchange(m_pNotify, nullptr))
        notify->OnFindReplaceCmd(*this);
    // The owner has already seen its Closing callback; nothing may touch the object after this.
    delete this;
}

void SECEditFindReplaceDlg::OnFindSelChange()
{
    // During CBN_SELCHANGE the edit still shows the previous text, so the new text is taken from
    // the history at the selected index.
    const int index = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_EDIT_FIND_TEXT, CB_GETCURSEL, 0, 0));
    if (m_pFindHistory && index >= 0 && index < static_cast<int>(m_pFindHistory->size()))
        m_strFind = (*m_pFindHistory)[index];
    UpdateButtons();
}

// Only the text is read: the change may come while the controls are being filled.
void SECEditFindReplaceDlg::OnFindEditChange()
{
    // Same zero-filled read as ShowComboText. m_strFind follows each keystroke, so the buttons
    // enable as soon as there is text.
    const int length = ::GetWindowTextLengthW(::GetDlgItem(m_hWnd, IDC_EDIT_FIND_TEXT));
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    ::GetDlgItemTextW(m_hWnd, IDC_EDIT_FIND_TEXT, text.data(), length + 1);
    text.resize(std::wcslen(text.c_str()));
    m_strFind = CString(text);
    UpdateButtons();
}

void SECEditFindReplaceDlg::OnScope()
{
    // The whole dialog is read back, so m_nDirection holds the radio just clicked before the
    // buttons are recomputed.
    UpdateData(TRUE);
    UpdateButtons();
}

void SECEditFindReplaceDlg::OnRegExp()
{
    // The exchange reads the new checkbox state first. ApplyRegExpRules may then change Whole word
    // and the direction, and the buttons follow the final direction.
    UpdateData(TRUE);
    ApplyRegExpRules();
    UpdateButtons();
}

void SECEditFindReplaceDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    // Each time a Replace dialog becomes active, the owner is asked again whether it has a
    // selection.
    if (m_bFindOnly || state == WA_INACTIVE)
        return;
    if (m_pNotify && m_pNotify->HasSelectionForReplace() && m_bSelectionExists) {
        EnableItem(IDC_EDIT_DIRECTION_FIRST, TRUE);
    } else {
        EnableItem(IDC_EDIT_DIRECTION_FIRST, FALSE);
        // Without a selection the scope is forced to the whole file and its radio is checked
        // directly; UpdateButtons then re-enables Find Next and Replace.
        m_nDirection = 1;
        ::CheckRadioButton(m_hWnd, IDC_EDIT_DIRECTION_FIRST, IDC_EDIT_DIRECTION_SECOND, IDC_EDIT_DIRECTION_SECOND);
    }
    UpdateButtons();
}
