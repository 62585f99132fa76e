/*
 * Carries values between dialog controls and variables, as MFC's dialog data exchange does: each
 * DDX_ function gets its control through PrepareCtrl or PrepareEditCtrl, then either reads the
 * control into the variable when m_bSaveAndValidate is set or writes the variable into the
 * control. The prepare step records the last control, so that Fail can focus it and DDV_MaxChars
 * can find it. Number text goes through ReadInteger or ReadExchangedNumber, which take only a
 * whole number with spaces around it. Refusals show a message and throw a user exception, except
 * in quiet mode, where Refuse returns and the variable is left as it was.
 */
#include "platform/mfc/DataExchange.h"

#include "platform/base/Exceptions.h"
#include "platform/base/MessageBox.h"
#include "platform/sys/Locale.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>

namespace {

// The messages of a failed exchange, as the framework words them.
constexpr const wchar_t* kEnterInteger = L"Please enter an integer.";
constexpr const wchar_t* kEnterPositiveInteger = L"Please enter a positive integer.";
constexpr const wchar_t* kEnterNumber = L"Please enter a number.";

CString WindowText(HWND window)
{
    // The buffer has room for the terminator; the resize drops whatever the control did not fill.
    int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(std::wcslen(text.c_str()));
    return CString(text.c_str());
}

// Sets the text only when it differs, so an unchanged control does not flicker or notify.
void SetWindowTextIfChanged(HWND window, const CString& text)
{
    if (WindowText(window) != text)
        ::SetWindowTextW(window, text);
}

// True for an empty rest of the string as well.
bool OnlySpacesFrom(const wchar_t* p)
{
    while (*p && std::iswspace(*p))
        ++p;
    return *p == L'\0';
}

// A whole decimal integer between the bounds, with spaces around it allowed.
std::optional<long long> ReadInteger(const CString& text, long long minimum, long long maximum, bool signAllowed)
{
    // " -12 " reads as -12; "12abc", "- 5" and "--5" fail. A leading '+' passes even when no sign
    // is allowed, and the range check still refuses negatives for unsigned targets.
    const wchar_t* p = text.GetString();
    while (std::iswspace(*p))
        ++p;
    if (!signAllowed && *p == L'-')
        return std::nullopt;
    const wchar_t* digits = (*p == L'-' || *p == L'+') ? p + 1 : p;
    if (!std::iswdigit(*digits))
        return std::nullopt;
    wchar_t* end = nullptr;
    // Cleared so that an ERANGE seen below comes from this call.
    errno = 0;
    long long value = std::wcstoll(p, &end, 10);
    if (errno == ERANGE || value < minimum || value > maximum || !OnlySpacesFrom(end))
        return std::nullopt;
    return value;
}

template<typename Integer>
void ExchangeInteger(CDataExchange* dx, int id, Integer& value, const wchar_t* format, bool signAllowed, const wchar_t* message)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        // The bounds come from the target type: for UINT, "4294967295" is taken and "4294967296"
        // is refused.
        auto read = ReadInteger(WindowText(control), std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), signAllowed);
        // In quiet mode Refuse returns, so the variable keeps its old value.
        if (!read)
            return dx->Refuse(message);
        value = static_cast<Integer>(*read);
    } else {
        CString text;
        text.Format(format, value);
        SetWindowTextIfChanged(control, text);
    }
}

template<typename Real>
void ExchangeReal(CDataExchange* dx, int id, Real& value, int digits)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        // The limit is the target type's largest value, so a float refuses text above FLT_MAX that
        // a double would take.
        auto read = ReadExchangedNumber(WindowText(control), std::numeric_limits<Real>::max());
        if (!read)
            return dx->Refuse(kEnterNumber);
        value = static_cast<Real>(*read);
    } else {
        CString text;
        // Written with `digits` significant digits, DBL_DIG or FLT_DIG, so the text reads back to
        // the stored value's precision.
        text.Format(L"%.*g", digits, static_cast<double>(value));
        SetWindowTextIfChanged(control, text);
    }
}

// Class names are read into 32 characters and compared without regard to case.
bool HasClass(HWND window, const wchar_t* name)
{
    wchar_t className[32];
    return ::GetClassNameW(window, className, 32) > 0 && ::wcscasecmp(className, name) == 0;
}

// Asks the control itself through WM_GETDLGCODE, so radio-like controls of any class count.
bool IsRadioButton(HWND window)
{
    return ::SendMessageW(window, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON;
}

} // namespace

// A one-character locale decimal separator becomes '.', so "1,5" in a comma locale reads as 1.5,
// and text already using '.' reads too. The character scan refuses what wcstod alone would take,
// such as hex, "inf" or "nan", and refuses thousands separators. Only the first word is scanned;
// anything after it must be spaces.
std::optional<double> ReadExchangedNumber(const CString& text, double largest)
{
    std::wstring number(text.GetString());
    const std::wstring separator = CurrentNumberLocale().decimal;
    if (separator.size() == 1 && separator[0] != L'.')
        std::replace(number.begin(), number.end(), separator[0], L'.');
    const wchar_t* p = number.c_str();
    while (std::iswspace(*p))
        ++p;
    for (const wchar_t* q = p; *q && !std::iswspace(*q); ++q) {
        if (!std::iswdigit(*q) && !std::wcschr(L"+-.eE", *q))
            return std::nullopt;
    }
    wchar_t* end = nullptr;
    double value = std::wcstod(p, &end);
    if (end == p || !OnlySpacesFrom(end) || !std::isfinite(value) || std::fabs(value) > largest)
        return std::nullopt;
    return value;
}

// The same rules as exchanging an int, without a dialog or a message.
std::optional<int> ReadExchangedInteger(const CString& text)
{
    const auto read = ReadInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), true);
    return read ? std::optional<int>(static_cast<int>(*read)) : std::nullopt;
}

// A missing control throws the not-supported exception. The id is recorded for Fail and
// DDV_MaxChars, and the edit flag is cleared until PrepareEditCtrl sets it.
HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!control)
        AfxThrowNotSupportedException(); // the template has no such control
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    // Focus and selection happen only when saving and not quiet, and only for a recorded control;
    // the exception is thrown in every case.
    if (m_bSaveAndValidate && m_idLastControl && !m_quiet) {
        HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl);
        ::SetFocus(control);
        if (m_bEditLastControl)
            ::SendMessageW(control, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// In quiet mode nothing is shown or thrown, and the caller goes on.
void CDataExchange::Refuse(const wchar_t* message)
{
    if (m_quiet)
        return;
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    Fail();
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = WindowText(control);
    else
        SetWindowTextIfChanged(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeInteger(dx, id, value, L"%d", true, kEnterInteger); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeInteger(dx, id, value, L"%ld", true, kEnterInteger); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeInteger(dx, id, value, L"%u", false, kEnterPositiveInteger); }
void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeReal(dx, id, value, DBL_DIG); }
void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeReal(dx, id, value, FLT_DIG); }

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        // Reads the button state as is, 0 to 2.
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    } else {
        // Values outside 0..2 are written as unchecked, and the variable itself is reset to 0.
        if (value < 0 || value > 2)
            value = 0;
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// Walks siblings from the first button until a later control with WS_GROUP. `index` counts only
// radio buttons. Saving gives -1 when none is checked; loading a value that matches no button
// unchecks them all.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND first = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND control = first; control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        if (control != first && (::GetWindowLongW(control, GWL_STYLE) & WS_GROUP))
            break; // the next group begins
        if (!IsRadioButton(control))
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageW(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // A control already attached is left alone, so the exchange subclasses it only once.
    if (control.m_hWnd)
        return;
    HWND window = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(window))
        AfxThrowNotSupportedException();
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND control = dx->PrepareCtrl(id);
    // Saving reads CB_ERR (-1) when nothing is selected.
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        // Without an edit part, a combo's window text is its selected item.
        value = WindowText(control); // the edit's text, or a drop-down list's selected item
        return;
    }
    // The item that begins with the text is selected; a combo with an edit shows any text.
    if (::SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR
        && (::GetWindowLongW(control, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST)
        SetWindowTextIfChanged(control, value);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageW(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    // Loading selects the first item that begins with the text; it leaves the selection alone when
    // none matches.
    if (!dx->m_bSaveAndValidate) {
        ::SendMessageW(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
        return;
    }
    // The value is empty when nothing is selected or the text length cannot be read.
    value.Empty();
    LRESULT index = ::SendMessageW(control, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR)
        return;
    LRESULT length = ::SendMessageW(control, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR)
        return;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(control, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    value = text.c_str();
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum)
{
    // Checks only when saving, on a value the preceding DDX call has just read.
    if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    CString message;
    message.Format(L"Please enter an integer between %d and %d.", minimum, maximum);
    dx->Refuse(message);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum)
{
    if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    CString message;
    message.Format(L"Please enter an integer between %u and %u.", minimum, maximum);
    dx->Refuse(message);
}

void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minimum, double maximum)
{
    if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    CString message;
    message.Format(L"Please enter a number between %.*g and %.*g.", DBL_DIG, minimum, DBL_DIG, maximum);
    dx->Refuse(message);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maximum)
{
    // Works on the control the last DDX call prepared, so this must follow the exchange of that
    // same control.
    HWND control = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, dx->m_idLastControl);
    if (!dx->m_bSaveAndValidate) {
        // Loading sets the control's own text limit; saving checks the length and refuses longer
        // text.
        if (HasClass(control, L"Edit"))
            ::SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(maximum), 0);
        else if (HasClass(control, L"ComboBox"))
            ::SendMessageW(control, CB_LIMITTEXT, static_cast<WPARAM>(maximum), 0);
        return;
    }
    if (value.GetLength() <= maximum)
        return;
    CString message;
    message.Format(L"Please enter no more than %d characters.", maximum);
    dx->Refuse(message);
}
