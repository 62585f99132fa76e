/*
 * Moves the Formula page's content between the page and a parameter file. ContentOf takes a
 * snapshot: the last formula, the derivative and the constant's value from the members, and the
 * numbers as the fields' texts. Load starts from that snapshot, so whatever LoadFormulaPageContent
 * leaves alone is written back unchanged. It then puts back the members and the field texts while
 * the page's loading flag is raised. The two commands ask for the file through the application,
 * remember it, and report what went wrong.
 */
#include "app/FormulaPageFile.h"

#include "app/FlnApp.h"
#include "app/FlnView.h"
#include "app/FrameSettings.h"
#include "app/ParameterFile.h"
#include "platform/base/StringFormat.h"
#include "platform/comdlg/CommDlg.h"
#include "res/FormulaPage.h"
#include "res/Formulon.h"

#include <utility>

// The page's input line takes as much as a formula file may give it.
static_assert(kLongestFormula == CCalculatorPage::InputLimit);

namespace {

CString FieldText(const CFlnView& view, int id)
{
    CWnd* field = view.GetDlgItem(id);
    // A control the dialog lacks gives an empty text instead of failing.
    return field ? field->GetWindowText() : CString();
}

void SetFieldText(CFlnView& view, int id, const CString& text)
{
    SetDlgItemTextW(view.m_hWnd, id, text);
}

} // namespace

FormulaPageContent CFormulaPageFile::ContentOf(const CFlnView& view)
{
    FormulaPageContent content;
    // What is saved is the last calculated formula, not what the input line shows now.
    content.formula = view.m_strLastFormula;
    content.derivative = view.m_strDerivative;
    content.physConstValue = view.m_strPhysConstValue;
    for (size_t i = 0; i < content.constants.size(); ++i)
        content.constants[i] = FieldText(view, static_cast<int>(ConstantFieldIds[i]));
    content.x = FieldText(view, IDC_VALUE_X);
    content.digits = FieldText(view, IDC_DIGITS);
    content.xa = FieldText(view, IDC_VALUE_XA);
    content.xb = FieldText(view, IDC_VALUE_XB);
    content.numberFormat = view.m_nNumberFormat;
    content.verify = view.m_bVerify;
    content.viewTooltips = view.m_bViewTooltips;
    return content;
}

BOOL CFormulaPageFile::Save(CFlnView& view, const CString& path)
{
    return SaveFormulaPageContent(view.m_iniParam, path, ContentOf(view));
}

ContentLoad CFormulaPageFile::Load(CFlnView& view, const CString& path, std::vector<CString>* problems, std::vector<CString>* cut,
    ContentFile source)
{
    // What the file cannot give keeps what the page shows.
    const FormulaPageContent before = ContentOf(view);
    FormulaPageContent content = before;
    const ContentLoad load = LoadFormulaPageContent(view.m_iniParam, path, content, problems, cut, source);
    // The tooltip setting is taken even when the load changed nothing else on the page.
    view.m_bViewTooltips = content.viewTooltips;
    if (!LoadChangedThePage(load))
        return load;
    // std::exchange keeps the earlier flag, so a load nested in another load puts the flag back
    // instead of clearing it.
    const bool wasLoading = std::exchange(view.m_bLoadingContent, true);
    // A formula the file does not change leaves the input line as it stands, typed text and all.
    const CString shownFormula = FieldText(view, IDC_FORMULA);
    view.m_strLastFormula = content.formula;
    view.m_strDerivative = content.derivative;
    view.m_strPhysConstValue = content.physConstValue;
    // shownFormula had to be read first, because the exchange below writes m_strFormula into the
    // input line.
    view.m_strFormula = content.formula == before.formula ? shownFormula : view.m_strLastFormula;
    // The exchange writes every member into its field; the texts set afterwards override it, so
    // the numbers appear exactly as the file wrote them.
    view.UpdateData(FALSE);
    // The file keeps only the constant's value: its name goes with it.
    SetFieldText(view, IDC_PHYS_NAME, CFlnView::PhysConstNameOf(content.physConstValue) + L" = ");
    SetFieldText(view, IDC_DIGITS, content.digits);
    for (size_t i = 0; i < content.constants.size(); ++i)
        SetFieldText(view, static_cast<int>(ConstantFieldIds[i]), content.constants[i]);
    SetFieldText(view, IDC_VALUE_X, content.x);
    SetFieldText(view, IDC_VALUE_XA, content.xa);
    SetFieldText(view, IDC_VALUE_XB, content.xb);
    view.m_bVerify = content.verify;
    view.m_nNumberFormat = static_cast<NumberFormatMode>(content.numberFormat);
    view.m_bLoadingContent = wasLoading;
    return load;
}

CString CFormulaPageFile::CutReport(const CString& path, const std::vector<CString>& cut)
{
    if (cut.empty())
        return {};
    // For cut {"formula", "derivative"} the note begins "The formula and the derivative in", then
    // the path and "were cut to"; a single item takes "was".
    CString texts = L"The " + cut.front();
    for (size_t i = 1; i < cut.size(); ++i)
        texts += L" and the " + cut[i];
    return CString(FormatWide(L"%ls in %ls %ls cut to %d characters, as many as the input line takes.", texts.GetString(),
        path.GetString(), cut.size() == 1 ? L"was" : L"were", kLongestFormula));
}

void CFormulaPageFile::OnSaveContent(CFlnView& view)
{
    // Takes the exchanged fields into the members first, among them the constant's value that
    // ContentOf reads.
    view.UpdateData(TRUE);
    CString file = m_strParamFile;
    CFlnApp* app = GetFlnApp();
    if (!app || !app->PromptFileName(file, IDS_SAVE_CONTENT_TITLE, CFlnApp::ContentFileDialogFlags, FALSE, nullptr, kParameterFileFilter))
        return;
    // The path is remembered before writing, so even after a failed save the next dialog opens
    // there.
    m_strParamFile = file;
    if (!Save(view, file))
        AfxMessageBox(L"The content could not be saved. " + WriteFailureText(file), MB_OK | MB_ICONEXCLAMATION);
}

void CFormulaPageFile::OnLoadContent(CFlnView& view)
{
    CString file = m_strParamFile;
    CFlnApp* app = GetFlnApp();
    if (!app || !app->PromptFileName(file, IDS_LOAD_CONTENT_TITLE, CFlnApp::ContentFileDialogFlags, TRUE, nullptr, kParameterFileFilter))
        return;
    m_strParamFile = file;
    std::vector<CString> problems, cut;
    const ContentLoad load = Load(view, file, &problems, &cut);
    const CString report = ContentLoadReport(file, load, problems);
    // Both notes can appear: the cut texts go to the status bar, the problems to a message box.
    if (const CString note = CutReport(file, cut); !note.IsEmpty())
        view.FormatResult(CFlnView::ResultTarget::StatusBar, note, 0.0);
    if (!report.IsEmpty())
        AfxMessageBox(report, MB_OK | MB_ICONEXCLAMATION);
}
