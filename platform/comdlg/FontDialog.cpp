// ChooseFontW: a family, a style and a size from the fonts of the program's font configuration,
// with effects, a sample, and an optional template of the program's own that reuses the standard
// control ids.

#include "platform/comdlg/CommDlg.h"
#include "platform/comdlg/DialogSupport.h"
#include "platform/comdlg/DialogTemplate.h"

#include "platform/base/MessageBox.h"
#include "platform/base/MulDiv.h"
#include "platform/gdi/FontEnumeration.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SysColors.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

namespace fln::comdlg {

namespace {

// The control ids are the standard ones, so a program template that reuses them is driven by the
// same code. Sizes are converted between points and pixels at a fixed 96 dpi: 12 points give
// MulDiv(12, 96, 72) = 16 pixels, and 16 pixels give 12 points back.
constexpr int kFamilyId = cmb1, kStyleId = cmb2, kSizeId = cmb3, kColorId = cmb4, kScriptId = cmb5;
constexpr int kStrikeoutId = chx1, kUnderlineId = chx2, kSampleId = stc5, kApplyId = psh3;
// This list is ascending and is filtered in order, so its first remaining entry is the smallest
// size offered; with no size limit, that is 8.
constexpr int kStandardSizes[] = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
constexpr int kScreenDpi = 96;

struct NamedColor {
    const wchar_t* name;
    COLORREF color;
};
// The order is the order of the colour list, and a colour's position in it is its combo index.
// Entry 0, black, is what is selected when the request's colour is not in the table, and what an
// invalid selection reads as.
constexpr NamedColor kTextColors[] = {
    { L"Black", RGB(0, 0, 0) }, { L"Maroon", RGB(128, 0, 0) }, { L"Green", RGB(0, 128, 0) }, { L"Olive", RGB(128, 128, 0) },
    { L"Navy", RGB(0, 0, 128) }, { L"Purple", RGB(128, 0, 128) }, { L"Teal", RGB(0, 128, 128) }, { L"Gray", RGB(128, 128, 128) },
    { L"Silver", RGB(192, 192, 192) }, { L"Red", RGB(255, 0, 0) }, { L"Lime", RGB(0, 255, 0) }, { L"Yellow", RGB(255, 255, 0) },
    { L"Blue", RGB(0, 0, 255) }, { L"Fuchsia", RGB(255, 0, 255) }, { L"Aqua", RGB(0, 255, 255) }, { L"White", RGB(255, 255, 255) },
};

// Compares names case-insensitively over their whole length, so names of different lengths never
// match.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// The name is cut to LF_FACESIZE - 1 characters so the zeroed filter stays terminated. By the
// usual Win32 rules, an empty name lists one entry per family and a named family lists its styles.
// The callback returns 1 to keep enumeration going.
std::vector<ENUMLOGFONTEXW> Enumerate(const std::wstring& family)
{
    LOGFONTW filter {};
    family.copy(filter.lfFaceName, LF_FACESIZE - 1);
    filter.lfCharSet = DEFAULT_CHARSET;
    std::vector<ENUMLOGFONTEXW> fonts;
    EnumFontFamiliesExW(nullptr, &filter, [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
        reinterpret_cast<std::vector<ENUMLOGFONTEXW>*>(data)->push_back(*reinterpret_cast<const ENUMLOGFONTEXW*>(font));
        return 1;
    }, reinterpret_cast<LPARAM>(&fonts), 0);
    return fonts;
}

// The families the request allows.
std::vector<ENUMLOGFONTEXW> Families(DWORD flags)
{
    // A leading '@' marks a vertical face. The low two bits of lfPitchAndFamily hold the pitch, so
    // only FIXED_PITCH there counts as fixed.
    auto families = Enumerate(L"");
    std::erase_if(families, [flags](const ENUMLOGFONTEXW& font) {
        bool vertical = font.elfLogFont.lfFaceName[0] == L'@';
        bool fixed = (font.elfLogFont.lfPitchAndFamily & 3) == FIXED_PITCH;
        return ((flags & CF_NOVERTFONTS) && vertical) || ((flags & CF_FIXEDPITCHONLY) && !fixed);
    });
    return families;
}

class FontDialog {
public:
    // Keeps a reference to the caller's request, which must outlive the dialog; results are
    // written into it only from OnOk.
    FontDialog(CHOOSEFONTW& request, std::vector<ENUMLOGFONTEXW> families)
        : m_request(request)
        , m_families(std::move(families))
    {
    }

    BOOL Run()
    {
        INT_PTR result;
        // A program template is looked up before the dialog is created, so a missing one fails
        // with CDERR_FINDRESFAILURE and no window.
        if (m_request.Flags & CF_ENABLETEMPLATE) {
            HMODULE module = reinterpret_cast<HMODULE>(m_request.hInstance);
            if (!m_request.lpTemplateName || !FindResourceW(module, m_request.lpTemplateName, RT_DIALOG)) {
                SetExtendedError(CDERR_FINDRESFAILURE);
                return FALSE;
            }
            result = DialogBoxParamW(m_request.hInstance, m_request.lpTemplateName, m_request.hwndOwner, Procedure, reinterpret_cast<LPARAM>(this));
        } else {
            result = DialogBoxIndirectParamW(nullptr, StandardLayout().Get(), m_request.hwndOwner, Procedure, reinterpret_cast<LPARAM>(this));
        }
        // The sample font is deleted only after the dialog and its sample control are gone. A
        // result of -1 means the dialog could not be created, and only IDOK counts as success.
        if (m_sampleFont)
            DeleteObject(m_sampleFont);
        if (result == -1)
            SetExtendedError(CDERR_DIALOGFAILURE);
        return result == IDOK;
    }

private:
    // Builds the built-in layout in dialog units, under the same ids a program template must use.
    // The Apply and Help buttons and the effects group are laid out always and hidden later
    // according to the flags.
    static DialogTemplate StandardLayout()
    {
        const DWORD simple = CBS_SIMPLE | CBS_AUTOHSCROLL | WS_TABSTOP;
        const DWORD dropList = CBS_DROPDOWNLIST | WS_TABSTOP;
        DialogTemplate layout(L"Font", 280, 196);
        layout.Control(L"Static", L"&Font:", stc1, SS_LEFT, 7, 7, 98, 9)
            .Control(L"ComboBox", L"", kFamilyId, simple, 7, 16, 98, 76)
            .Control(L"Static", L"Font st&yle:", stc2, SS_LEFT, 110, 7, 74, 9)
            .Control(L"ComboBox", L"", kStyleId, simple, 110, 16, 74, 76)
            .Control(L"Static", L"&Size:", stc3, SS_LEFT, 189, 7, 30, 9)
            .Control(L"ComboBox", L"", kSizeId, simple, 190, 16, 36, 76)
            .Control(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 233, 16, 40, 14)
            .Control(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 233, 32, 40, 14)
            .Control(L"Button", L"&Apply", kApplyId, BS_PUSHBUTTON | WS_TABSTOP, 233, 48, 40, 14)
            .Control(L"Button", L"&Help", pshHelp, BS_PUSHBUTTON | WS_TABSTOP, 233, 64, 40, 14)
            .Control(L"Button", L"Effects", grp1, BS_GROUPBOX | WS_GROUP, 7, 97, 98, 72)
            .Control(L"Button", L"Stri&keout", kStrikeoutId, BS_AUTOCHECKBOX | WS_TABSTOP, 13, 110, 49, 10)
            .Control(L"Button", L"&Underline", kUnderlineId, BS_AUTOCHECKBOX, 13, 123, 51, 10)
            .Control(L"Static", L"&Color:", stc4, SS_LEFT, 13, 136, 30, 9)
            .Control(L"ComboBox", L"", kColorId, dropList, 13, 146, 82, 100)
            .Control(L"Button", L"Sample", grp2, BS_GROUPBOX | WS_GROUP, 110, 97, 116, 43)
            .Control(L"Static", L"AaBbYyZz", kSampleId, SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 118, 111, 100, 23)
            .Control(L"Static", L"", stc6, SS_LEFT | SS_NOPREFIX, 7, 176, 219, 20)
            .Control(L"Static", L"Sc&ript:", stc7, SS_LEFT, 110, 147, 30, 9)
            .Control(L"ComboBox", L"", kScriptId, dropList, 110, 157, 116, 30);
        return layout;
    }

    static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // While DialogObject yields no object, every message is left to default handling by
        // returning FALSE.
        auto* self = DialogObject<FontDialog>(dialog, message, lParam);
        if (!self)
            return FALSE;
        switch (message) {
        case WM_INITDIALOG: return self->OnInitDialog(dialog);
        case WM_COMMAND: self->OnCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
        case WM_CTLCOLORSTATIC:
            // Only the sample is recoloured. It gets the chosen text colour on a transparent
            // background over the button-face brush.
            if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kSampleId)) {
                SetTextColor(reinterpret_cast<HDC>(wParam), self->TextColor());
                SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            }
            return FALSE;
        }
        return FALSE;
    }

    // A zeroed font unless the request asks for and supplies one. Zero height and weight then
    // become 10 points and FW_NORMAL in OnInitDialog.
    LOGFONTW Initial() const
    {
        LOGFONTW font {};
        if ((m_request.Flags & CF_INITTOLOGFONTSTRUCT) && m_request.lpLogFont)
            font = *m_request.lpLogFont;
        return font;
    }

    BOOL OnInitDialog(HWND dialog)
    {
        // This must be stored first, because Send and every helper below address controls through
        // m_dialog.
        m_dialog = dialog;
        DWORD flags = m_request.Flags;
        for (const auto& family : m_families)
            Send(kFamilyId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(family.elfLogFont.lfFaceName));
        // 0x7FFF leaves the filter open when there is no limit. With CF_LIMITSIZE 8 to 20, the
        // list holds 8, 9, 10, 11, 12, 14, 16, 18 and 20.
        int smallest = flags & CF_LIMITSIZE ? m_request.nSizeMin : 0, largest = flags & CF_LIMITSIZE ? m_request.nSizeMax : 0x7FFF;
        for (int size : kStandardSizes) {
            if (size >= smallest && size <= largest)
                Send(kSizeId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(size).c_str()));
        }
        for (const auto& named : kTextColors)
            Send(kColorId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(named.name));
        Send(kScriptId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Western"));
        Send(kScriptId, CB_SETCURSEL, 0, 0);
        // CF_SELECTSCRIPT leaves the single Western entry selected but disabled.
        if (flags & CF_SELECTSCRIPT)
            EnableWindow(GetDlgItem(dialog, kScriptId), FALSE);

        // CF_EFFECTS decides whether the effects group and all of its controls are shown at all.
        const int effects[] = { grp1, kStrikeoutId, kUnderlineId, stc4, kColorId };
        for (int id : effects)
            ShowWindow(GetDlgItem(dialog, id), flags & CF_EFFECTS ? SW_SHOWNORMAL : SW_HIDE);
        if (!(flags & CF_APPLY))
            ShowWindow(GetDlgItem(dialog, kApplyId), SW_HIDE);
        if (!(flags & CF_SHOWHELP))
            ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);

        LOGFONTW initial = Initial();
        // The found position is used as a combo index, which relies on the family list holding
        // m_families in the order it was added above. An unknown face selects the first family.
        auto family = std::find_if(m_families.begin(), m_families.end(), [&](const ENUMLOGFONTEXW& f) { return SameName(f.elfLogFont.lfFaceName, initial.lfFaceName); });
        Send(kFamilyId, CB_SETCURSEL, family == m_families.end() ? 0 : static_cast<WPARAM>(family - m_families.begin()), 0);
        // The wanted weight and slant are set before FillStyles, because it picks the nearest
        // style from them.
        m_wantedWeight = initial.lfWeight ? initial.lfWeight : FW_NORMAL;
        m_wantedItalic = initial.lfItalic;
        FillStyles();
        // Height is taken as pixels at 96 dpi. For example, -16 gives MulDiv(16, 72, 96) = 12
        // points, and -9 gives 6.75, rounded to 7.
        int points = initial.lfHeight ? MulDiv(std::abs(initial.lfHeight), 72, kScreenDpi) : 10;
        // The list's own size is selected; a size it lacks is shown as it is, not as the first
        // size that begins with its digits (7 as 72).
        const std::wstring size = std::to_wstring(points);
        SetDlgItemTextW(dialog, kSizeId, size.c_str());
        if (const LRESULT item = Send(kSizeId, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(size.c_str())); item != CB_ERR)
            Send(kSizeId, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        CheckDlgButton(dialog, kStrikeoutId, initial.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kUnderlineId, initial.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
        // Only the low 24 bits of rgbColors are compared. A colour outside the table, such as
        // RGB(1, 2, 3), selects black.
        auto color = std::find_if(std::begin(kTextColors), std::end(kTextColors), [&](const NamedColor& c) { return c.color == (m_request.rgbColors & 0xFFFFFF); });
        Send(kColorId, CB_SETCURSEL, color == std::end(kTextColors) ? 0 : static_cast<WPARAM>(color - std::begin(kTextColors)), 0);
        UpdateSample();
        return TRUE; // the first control (the family) takes the focus
    }

    // Valid only once OnInitDialog has set m_dialog.
    LRESULT Send(int id, UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return SendDlgItemMessageW(m_dialog, id, message, wParam, lParam);
    }

    // The styles of the chosen family, the one nearest the weight and slant last chosen selected.
    void FillStyles()
    {
        // The family's styles come from enumerating the name in the family box, so a typed name
        // that matches no font gives an empty style list and no selection.
        const LONG weight = m_wantedWeight;
        const BYTE italic = m_wantedItalic;
        m_styles = Enumerate(ControlText(m_dialog, kFamilyId));
        Send(kStyleId, CB_RESETCONTENT, 0, 0);
        int best = 0;
        for (std::size_t i = 0; i < m_styles.size(); ++i) {
            const LOGFONTW& style = m_styles[i].elfLogFont;
            Send(kStyleId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_styles[i].elfStyle));
            const LOGFONTW& chosen = m_styles[static_cast<std::size_t>(best)].elfLogFont;
            // Distance is the weight difference plus 1000 for a slant mismatch. Wanting 700
            // upright: Regular 400 scores 300, Bold 700 scores 0, Italic 400 scores 1300, and Bold
            // Italic 700 scores 1000, so Bold wins. Because the comparison is strict, ties keep
            // the earlier style.
            auto distance = [&](const LOGFONTW& f) { return std::abs(f.lfWeight - weight) + (f.lfItalic != italic ? 1000 : 0); };
            if (distance(style) < distance(chosen))
                best = static_cast<int>(i);
        }
        Send(kStyleId, CB_SETCURSEL, m_styles.empty() ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(best), 0);
    }

    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, which yields null. The pointer is
    // into m_styles and lasts only until the next FillStyles.
    const ENUMLOGFONTEXW* SelectedStyle() const
    {
        auto index = Send(kStyleId, CB_GETCURSEL, 0, 0);
        return index >= 0 && static_cast<std::size_t>(index) < m_styles.size() ? &m_styles[static_cast<std::size_t>(index)] : nullptr;
    }

    COLORREF TextColor() const
    {
        auto index = Send(kColorId, CB_GETCURSEL, 0, 0);
        return index >= 0 && static_cast<std::size_t>(index) < std::size(kTextColors) ? kTextColors[index].color : RGB(0, 0, 0);
    }

    // The size box as a whole number of points, if it holds one.
    std::optional<int> Points() const
    {
        std::wstring text = ControlText(m_dialog, kSizeId);
        // At most four digits, so std::stoi cannot overflow. A value of 0 passes here and is
        // refused in OnOk.
        if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return std::nullopt;
        return std::stoi(text);
    }

    LOGFONTW Chosen(int points) const
    {
        // Starts from the caller's font, so fields the dialog does not edit pass through
        // unchanged. Points go back to pixels: 12 gives -16, and a negative height asks for
        // character height rather than cell height.
        LOGFONTW font = Initial();
        font.lfHeight = -MulDiv(points, kScreenDpi, 72);
        font.lfWidth = 0;
        if (const ENUMLOGFONTEXW* style = SelectedStyle()) {
            font.lfWeight = style->elfLogFont.lfWeight;
            font.lfItalic = style->elfLogFont.lfItalic;
            font.lfPitchAndFamily = style->elfLogFont.lfPitchAndFamily;
        } else if (!font.lfWeight) {
            font.lfWeight = FW_NORMAL;
        }
        font.lfUnderline = IsDlgButtonChecked(m_dialog, kUnderlineId) == BST_CHECKED;
        font.lfStrikeOut = IsDlgButtonChecked(m_dialog, kStrikeoutId) == BST_CHECKED;
        // Unless CF_SELECTSCRIPT is set, the result is always ANSI_CHARSET, whatever the caller's
        // font had.
        if (!(m_request.Flags & CF_SELECTSCRIPT))
            font.lfCharSet = ANSI_CHARSET;
        std::wstring face = ControlText(m_dialog, kFamilyId);
        // The name array is cleared first so that a shorter typed name leaves no tail of the
        // initial name. The name is cut to 31 characters.
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
        face.copy(font.lfFaceName, LF_FACESIZE - 1);
        return font;
    }

    void UpdateSample()
    {
        HWND sample = GetDlgItem(m_dialog, kSampleId);
        if (!sample)
            return;
        // A size box that holds no valid number previews at 10 points.
        LOGFONTW font = Chosen(Points().value_or(10));
        HFONT made = CreateFontIndirectW(&font);
        // The new font is handed to the control before the old one is deleted, so the control
        // never holds a deleted font.
        SendMessageW(sample, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
        if (m_sampleFont)
            DeleteObject(m_sampleFont);
        m_sampleFont = made;
    }

    void OnCommand(int id, int code)
    {
        switch (id) {
        case IDOK: OnOk(); break;
        case IDCANCEL: EndDialog(m_dialog, IDCANCEL); break;
        case kFamilyId:
            // Both picking and typing a family refill the styles. The wanted weight and slant
            // survive, so a typed family keeps a bold choice.
            if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
                FillStyles();
                UpdateSample();
            }
            break;
        case kStyleId:
            // Only a real selection change records the weight and slant the user wants. Other
            // notifications just refresh the sample.
            if (const ENUMLOGFONTEXW* style = SelectedStyle(); style && code == CBN_SELCHANGE) {
                m_wantedWeight = style->elfLogFont.lfWeight;
                m_wantedItalic = style->elfLogFont.lfItalic;
            }
            UpdateSample();
            break;
        case kSizeId:
        case kColorId:
            if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)
                UpdateSample();
            break;
        case kStrikeoutId:
        case kUnderlineId: UpdateSample(); break;
        }
    }

    void OnOk()
    {
        // Checks run in order: the face, then whether the size is a positive number, then the
        // limits. Each refusal leaves the dialog open and the request untouched.
        std::optional<int> points = Points();
        DWORD flags = m_request.Flags;
        std::wstring face = ControlText(m_dialog, kFamilyId);
        bool known = std::any_of(m_families.begin(), m_families.end(), [&](const ENUMLOGFONTEXW& f) { return SameName(f.elfLogFont.lfFaceName, face); });
        if (face.empty() || ((flags & CF_FORCEFONTEXIST) && !known)) {
            Refuse(kFamilyId, L"There is no font with that name.\nChoose a font from the list of fonts.");
            return;
        }
        // This catches both text that is not a number and a size of 0.
        if (!points || *points <= 0) {
            Refuse(kSizeId, L"Size must be a number.");
            return;
        }
        if ((flags & CF_LIMITSIZE) && (*points < m_request.nSizeMin || *points > m_request.nSizeMax)) {
            Refuse(kSizeId, L"Size must be between " + std::to_wstring(m_request.nSizeMin) + L" and " + std::to_wstring(m_request.nSizeMax) + L" points.");
            return;
        }
        LOGFONTW font = Chosen(*points);
        if (m_request.lpLogFont)
            *m_request.lpLogFont = font;
        // iPointSize is in tenths of a point: 14 points give 140.
        m_request.iPointSize = *points * 10;
        // The colour is written back only with CF_EFFECTS. Otherwise the caller's rgbColors stays
        // as it was.
        if (flags & CF_EFFECTS)
            m_request.rgbColors = TextColor();
        // FW_BOLD is 700, so a weight of 700 gives BOLD. REGULAR is set only when the font is
        // neither bold nor italic, as for 400 upright.
        m_request.nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (font.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : 0) | (font.lfItalic ? ITALIC_FONTTYPE : 0)
            | (font.lfWeight < FW_BOLD && !font.lfItalic ? REGULAR_FONTTYPE : 0));
        if ((flags & CF_USESTYLE) && m_request.lpszStyle) {
            const ENUMLOGFONTEXW* style = SelectedStyle();
            std::wstring name = style ? style->elfStyle : L"";
            // The style name is cut to LF_FACESIZE - 1 characters and always terminated, which
            // assumes lpszStyle holds at least LF_FACESIZE characters. With no style selected, it
            // becomes empty.
            name.copy(m_request.lpszStyle, LF_FACESIZE - 1);
            m_request.lpszStyle[std::min<std::size_t>(name.size(), LF_FACESIZE - 1)] = L'\0';
        }
        EndDialog(m_dialog, IDOK);
    }

    void Refuse(int id, const std::wstring& text)
    {
        // The message box's caption is "Font". Afterwards, the offending box gets the focus with
        // all of its text selected, so it can be retyped.
        MessageBoxW(m_dialog, text.c_str(), L"Font", MB_OK | MB_ICONEXCLAMATION);
        HWND control = GetDlgItem(m_dialog, id);
        SetFocus(control);
        SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    }

    // The caller's request, read throughout and written by OnOk.
    CHOOSEFONTW& m_request;
    // The allowed families, in the same order as the family list's items.
    std::vector<ENUMLOGFONTEXW> m_families;
    // The styles of the current family, replaced by each FillStyles.
    std::vector<ENUMLOGFONTEXW> m_styles;
    HWND m_dialog = nullptr;
    // Owned here. It is replaced by UpdateSample and deleted by Run when the dialog ends.
    HFONT m_sampleFont = nullptr;
    LONG m_wantedWeight = FW_NORMAL; // the style last chosen, kept while the family changes
    BYTE m_wantedItalic = 0;
};

} // namespace

} // namespace fln::comdlg

BOOL ChooseFontW(LPCHOOSEFONTW request)
{
    using namespace fln::comdlg;
    // The extended error is cleared first, so a success or a cancel leaves it at 0.
    SetExtendedError(0);
    // The structure size is checked before anything else, so a null or wrongly sized request
    // reports CDERR_STRUCTSIZE even when its size limits are also wrong.
    if (!request || request->lStructSize != sizeof(CHOOSEFONTW)) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if ((request->Flags & CF_LIMITSIZE) && request->nSizeMax < request->nSizeMin) {
        SetExtendedError(CFERR_MAXLESSTHANMIN);
        return FALSE;
    }
    auto families = Families(request->Flags);
    // When the flags filter out every family, the call fails before any window is made.
    if (families.empty()) {
        SetExtendedError(CFERR_NOFONTS);
        return FALSE;
    }
    FontDialog dialog(*request, std::move(families));
    return dialog.Run();
}
