/*
 * Implements the shared base of the calculator pages. The message map sends the edit,
 * tooltip-switch and font commands here, and OnCmdMsg first offers every executed command to the
 * page's OnKey. The edit commands act on the edit that EditCommandTarget returns, which by default
 * is the line the subclass gives from InputLine. m_bViewTooltips, m_nFontSize and m_bFontBold are
 * what the commands change and also what their update handlers read, so a command and its check
 * mark follow one field. A page calls the control, balloon, tooltip and menu helpers while it sets
 * up its form.
 */
#include "app/CalculatorPage.h"

#include "app/FlnPageHost.h"
#include "controls/BalloonHelp.h"
#include "platform/base/StringFormat.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/ResourceHandles.h"
#include "res/FormulaPage.h"

namespace {

// The font commands and the size in points each sets.
constexpr IdValue<int> FontSizeCommands[] = {
    { ID_FONT_VERY_LARGE, 18 }, { ID_FONT_LARGE, 14 }, { ID_FONT_MEDIUM, 12 }, { ID_FONT_SMALL, 10 },
    { ID_FONT_VERY_SMALL, 9 },
};

// EM_GETSEL writes the selection's first and past-the-end positions into start and end.
void SelectAllWhenNothingSelected(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Equal positions mean a bare caret: for example, a caret after the 7th character gives 7 and
    // 7. The whole text (0 to -1) is then selected and scrolled into view, so cut or copy takes
    // the entire line.
    if (start == end) {
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    }
}

// How long a tooltip stays while the pointer rests, in milliseconds.
constexpr int TooltipShowTime = 60000;

// Every balloon closes on the first mouse move or key press, whatever its time-out.
constexpr unsigned BalloonOptions = CBalloonHelp::unCLOSE_ON_MOUSE_MOVE | CBalloonHelp::unCLOSE_ON_KEYPRESS;

} // namespace

IMPLEMENT_DYNAMIC(CCalculatorPage, CResizableFormView)

CCalculatorPage::CCalculatorPage(UINT templateId) : CResizableFormView(templateId) {}

CCalculatorPage::~CCalculatorPage() = default;

// The font ranges rely on the font command ids lying between ID_FONT_LARGE and ID_FONT_VERY_LARGE.
// The handlers look each id up in FontSizeCommands, so an id in the range but not in the table
// does nothing. EN_MAXTEXT is caught for every child id from 0 to 0xFFFF, so any full edit on the
// page reports to OnFieldFull.
BEGIN_MESSAGE_MAP(CCalculatorPage, CResizableFormView)
    ON_COMMAND(ID_EDIT_DELETE_ALL, OnDeleteAll)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_VIEW_TOOLTIPS, OnViewTooltips)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLTIPS, OnUpdateViewTooltips)
    ON_COMMAND_RANGE(ID_FONT_LARGE, ID_FONT_VERY_LARGE, OnFontSize)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FONT_LARGE, ID_FONT_VERY_LARGE, OnUpdateFontSize)
    ON_COMMAND(ID_FONT_BOLD, OnFontBold)
    ON_UPDATE_COMMAND_UI(ID_FONT_BOLD, OnUpdateFontBold)
    ON_CONTROL_RANGE(EN_MAXTEXT, 0, 0xFFFF, OnFieldFull)
END_MESSAGE_MAP()

CFlnPageHost* CCalculatorPage::Host() const
{
    return CFlnPageHost::Of(*this);
}

HWND CCalculatorPage::Item(UINT id) const
{
    // Null when the form has no child with that id.
    return ::GetDlgItem(m_hWnd, static_cast<int>(id));
}

POINT CCalculatorPage::CentreOf(HWND control)
{
    RECT rect {};
    ::GetWindowRect(control, &rect);
    // Integer halves of the screen rectangle: left 100, right 301, top 200, bottom 240 give (200,
    // 220).
    return { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
}

void CCalculatorPage::ShowBalloon(const CString& title, const CString& text, POINT anchor, unsigned timeout, CWnd* parent)
{
    // The timeout is passed on unchanged, so 0 leaves only the mouse move or the key press to
    // close the balloon.
    CBalloonHelp::LaunchBalloon(title, text, anchor, OIC_INFORMATION, BalloonOptions, parent, L"", timeout);
}

void CCalculatorPage::PutFramesBeneathControls(std::initializer_list<UINT> frames)
{
    // Each frame is sent to the bottom in turn, so the last id listed ends lowest. Only the
    // z-order changes: position, size and activation stay as they were.
    for (UINT id : frames)
        ::SetWindowPos(Item(id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CCalculatorPage::SetUpInputLine(COLORREF background)
{
    CColorEdit& input = InputLine();
    input.SetTextColor(RGB(0, 0, 0));
    input.SetBackColor(background);
    // 5 pixels on each side, packed as low and high words.
    input.SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 5));
    // Typing or pasting beyond this limit sends EN_MAXTEXT, which OnFieldFull reports.
    input.SendMessage(EM_SETLIMITTEXT, InputLimit, 0);
}

void CCalculatorPage::SetUpOutputLine(CLabel& output, const CString& text)
{
    output.SetFontName(L"Arial", 0)
        .SetFontSize(11)
        .SetTextColor(RGB(255, 255, 0))
        .SetFontUnderline(TRUE)
        .SetBkColor(RGB(0, 0, 0))
        .SetFontItalic(TRUE)
        .SetFontBold(TRUE)
        .SetBorder(TRUE)
        .SetText(text)
        .SetSunken(TRUE);
}

void CCalculatorPage::CreateTooltips(std::span<const PageTip> tips)
{
    // The window has to exist before any of the settings and tools below are applied to it.
    m_tooltip.Create(this, TRUE);
    m_tooltip.RemoveAllTools();
    m_tooltip.SetDefaultSizes(TRUE);
    m_tooltip.SetSize(3, m_tooltip.GetSize(3) / 2);
    m_tooltip.SetBorder(RGB(105, 105, 107), 1, 1);
    m_tooltip.SetShadow(6, 5, 50, TRUE, 7, 7);
    m_tooltip.SetNotify(TRUE);
    // Holds a tip for TooltipShowTime (60000 ms) while the pointer rests.
    m_tooltip.SetDelayTime(CPPToolTip::AutoPop, TooltipShowTime);
    m_tooltip.SetSize(4, 20);
    m_tooltip.SetSize(5, 20);
    m_tooltip.SetColorBk(GetSysColor(COLOR_INFOBK));
    for (const PageTip& tip : tips) {
        // A tip stays while the pointer moves over its control, hides only when it leaves (or on a
        // click or a key), and shows again on the next hover; it stands above the pointer.
        ToolTipRecord record;
        record.text = tip.text;
        record.mask = ToolTipRecord::Direction | ToolTipRecord::Behaviour;
        record.behaviour = ToolTipRecord::MultipleShow | ToolTipRecord::CloseOnLeave | ToolTipRecord::StayOverTip | ToolTipRecord::NoAutoHide;
        record.direction = PPTIP_TAIL_BOTTOM;
        // An id that is not a child of this form is skipped, so a page's table may name controls
        // the form does not have.
        if (CWnd* control = GetDlgItem(tip.id))
            m_tooltip.AddTool(control, record);
    }
}

HMENU CCalculatorPage::FirstSubmenuOf(UINT menuId)
{
    HMENU menu = ::LoadMenuW(nullptr, MAKEINTRESOURCEW(menuId));
    // The popup is detached from the loaded menu before that menu is destroyed; otherwise
    // DestroyMenu would destroy the popup with it. The returned handle belongs to the caller.
    HMENU popup = ::GetSubMenu(menu, 0);
    ::RemoveMenu(menu, 0, MF_BYPOSITION);
    ::DestroyMenu(menu);
    return popup;
}

BOOL CCalculatorPage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // MFC calls with a non-null handlerInfo only to ask whether a handler exists. Keys therefore
    // run only on a real CN_COMMAND, and a TRUE from OnKey stops the message-map lookup.
    if (code == CN_COMMAND && !handlerInfo && OnKey(id))
        return TRUE;
    return CResizableFormView::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CCalculatorPage::PreTranslateMessage(MSG* message)
{
    // Nothing is relayed while the switch is off or before CreateTooltips has made the window. A
    // message the tooltip consumes goes no further.
    if (m_bViewTooltips && m_tooltip.m_hWnd && m_tooltip.RelayEvent(message))
        return TRUE;
    return CResizableFormView::PreTranslateMessage(message);
}

// ---- edit commands

HWND CCalculatorPage::EditCommandTarget()
{
    return InputLine().m_hWnd;
}

// Delete All empties the input line as one undoable change.
void CCalculatorPage::OnDeleteAll()
{
    // WM_CLEAR deletes only the selection, so everything is selected first.
    HWND input = InputLine().m_hWnd;
    ::SendMessageW(input, EM_SETSEL, 0, -1);
    ::SendMessageW(input, EM_SCROLLCARET, 0, 0);
    ::SendMessageW(input, WM_CLEAR, 0, 0);
}

void CCalculatorPage::CutOrCopy(UINT message)
{
    HWND edit = EditCommandTarget();
    // The selection is widened only for the input line; another edit that a page returns keeps its
    // selection.
    if (edit == InputLine().m_hWnd)
        SelectAllWhenNothingSelected(edit);
    ::SendMessageW(edit, message, 0, 0);
}

void CCalculatorPage::OnEditCut() { CutOrCopy(WM_CUT); }

void CCalculatorPage::OnEditCopy() { CutOrCopy(WM_COPY); }

void CCalculatorPage::OnEditPaste() { ::SendMessageW(EditCommandTarget(), WM_PASTE, 0, 0); }

void CCalculatorPage::OnEditUndo() { ::SendMessageW(EditCommandTarget(), EM_UNDO, 0, 0); }

// A paste (or a key) that a field could not take whole is cut to the field's limit: said on the
// status bar, as a loaded file's formula that was cut is.
void CCalculatorPage::OnFieldFull(UINT id)
{
    CFlnPageHost* host = Host();
    const HWND field = Item(id);
    // Without a host or a control of that id nothing is reported.
    if (!host || !field)
        return;
    // For the input line this is InputLimit, so the status bar reads "Text cut to 1024 characters,
    // as many as the input line takes."
    const auto limit = static_cast<int>(::SendMessageW(field, EM_GETLIMITTEXT, 0, 0));
    host->SetMessageText(CString(FormatWide(L"Text cut to %d characters, as many as the %ls takes.", limit,
        field == InputLine().m_hWnd ? L"input line" : L"field")));
}

// ---- tooltip switch

void CCalculatorPage::OnViewTooltips()
{
    m_bViewTooltips = !m_bViewTooltips;
    // Turning the switch off also hides a tip already showing. Turning it back on shows nothing
    // until the next hover, once PreTranslateMessage relays again.
    if (!m_bViewTooltips && m_tooltip.m_hWnd)
        m_tooltip.HideTip();
}

void CCalculatorPage::OnUpdateViewTooltips(CCmdUI* ui) { ui->SetCheck(m_bViewTooltips ? 1 : 0); }

// ---- input font

void CCalculatorPage::SetInputFont(int pointSize)
{
    // Stored first so that OnUpdateFontSize checks the size now in use.
    m_nFontSize = pointSize;
    InputLine().SetFont(pointSize, L"MS Sans Serif", m_bFontBold, FALSE);
}

void CCalculatorPage::OnFontSize(UINT id)
{
    // ID_FONT_MEDIUM, for example, gives 12 points.
    if (std::optional<int> points = ValueOf(FontSizeCommands, id))
        SetInputFont(*points);
}

void CCalculatorPage::OnUpdateFontSize(CCmdUI* ui)
{
    // A stored size that none of the commands sets, such as 11, leaves every size item unchecked.
    if (std::optional<int> points = ValueOf(FontSizeCommands, ui->m_nID))
        ui->SetCheck(m_nFontSize == *points ? 1 : 0);
}

// The font is set again at the size it has, whatever that is (a stored size need not be one of the
// menu's), so that the line always shows what the check mark says.
void CCalculatorPage::OnFontBold()
{
    m_bFontBold = !m_bFontBold;
    SetInputFont(m_nFontSize);
}

void CCalculatorPage::OnUpdateFontBold(CCmdUI* ui) { ui->SetCheck(m_bFontBold ? 1 : 0); }
