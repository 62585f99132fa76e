#include "app/ParameterFile.h"

#include "platform/mfc/DataExchange.h"
#include "res/Formulon.h"

#include <algorithm>
#include <cwctype>
#include <optional>

const wchar_t kParameterFileFilter[] = L"Parameter (.fm)|*.fm|"
                                       L"Text Files (.txt)|*.txt|"
                                       L"All Supported Files (.fm;.txt;)|*.fm;*.txt;|"
                                       L"All Files (*.*)|*.*|";

namespace {

constexpr const wchar_t* kConstantKeys[] = { L"A", L"B", L"C", L"D", L"E", L"F", L"G" };

CString ProgramNameAndVersion()
{
    CString text;
    if (!text.LoadString(IDS_PROGRAM_TITLE))
        text = L"Formulon";
    return text;
}

} // namespace

void PutFormulaPageContent(CIniFile& ini, const FormulaPageContent& content)
{
    ini.SetBool(L"INFO", L"Name", true);
    ini.SetString(L"INFO", L"Version", ProgramNameAndVersion());
    ini.SetString(L"TAB_FORMEL", L"f(x)", content.formula);
    ini.SetString(L"TAB_DERIVATION", L"f'(x)", content.derivative);
    ini.SetString(L"PHYS_CONST", L"PC", content.physConstValue);
    for (size_t i = 0; i < content.constants.size(); ++i)
        ini.SetString(L"CONSTANTS", kConstantKeys[i], content.constants[i]);
    ini.SetString(L"CONSTANTS", L"X", content.x);
    ini.SetString(L"CONSTANTS", L"Comma", content.digits);
    ini.SetInt(L"CONSTANTS", L"CommaTyp", content.numberFormat);
    ini.SetString(L"INTERVALL", L"XA", content.xa);
    ini.SetString(L"INTERVALL", L"XB", content.xb);
    ini.SetInt(L"VERIFY", L"VerifyResult", content.verify ? 1 : 0);
    ini.SetInt(L"CHECKS", L"ViewTooltips", content.viewTooltips ? 1 : 0);
}

BOOL SaveFormulaPageContent(CIniFile& ini, const CString& path, const FormulaPageContent& content)
{
    ini.SetFileName(path);
    ini.RemoveAll();
    PutFormulaPageContent(ini, content);
    return ini.Flush();
}

namespace {

// Reads the values the page must be able to take, noting each one it cannot, and whether the file
// held any of the page's keys and gave the page any of their values.
class CheckedReader {
public:
    // With missingSectionsEmpty, a section the file lacks reads as empty texts, the switches off
    // and the number format 1; without, it keeps the content's values.
    CheckedReader(const CIniFile& ini, std::vector<CString>* problems, bool missingSectionsEmpty)
        : m_ini(ini), m_problems(problems), m_missingSectionsEmpty(missingSectionsEmpty)
    {
    }

    bool HeldAKey() const { return m_heldAKey; }
    bool TookAKey() const { return m_tookAKey; }
    bool RefusedAValue() const { return m_refusedAValue; }

    void Text(const wchar_t* section, const wchar_t* key, CString& text)
    {
        if (Takes(section, key))
            text = Took(m_ini.GetValue(section, key));
    }

    // A formula text, cut to what the page takes; what, when cut, goes into cut.
    void Formula(const wchar_t* section, const wchar_t* key, const wchar_t* what, std::vector<CString>* cut, CString& formula)
    {
        if (!Takes(section, key))
            return;
        const CString text = Took(m_ini.GetValue(section, key));
        formula = text.Left(kLongestFormula);
        if (text.GetLength() > kLongestFormula && cut)
            cut->push_back(what);
    }

    // A field the exchange reads as a number (or as an int): empty, or a number it reads.
    void Field(const wchar_t* section, const wchar_t* key, CString& field, bool integer = false)
    {
        if (!Takes(section, key))
            return;
        const CString text = m_ini.GetValue(section, key);
        if (!text.IsEmpty() && !(integer ? ReadExchangedInteger(text).has_value() : IsNumber(text))) {
            Refuse(key, text, integer ? L"is not a whole number" : L"is not a number");
            return;
        }
        field = Took(text);
    }

    // An integer as the file's readers have always read it: its leading digits, or the default when empty.
    std::optional<int> Integer(const wchar_t* section, const wchar_t* key, int defaultValue)
    {
        if (!Takes(section, key))
            return std::nullopt;
        const CString text = m_ini.GetValue(section, key);
        if (text.IsEmpty())
            return Took(defaultValue);
        const wchar_t* p = text.GetString();
        while (std::iswspace(*p))
            ++p;
        if (*p == L'+' || *p == L'-')
            ++p;
        if (!std::iswdigit(*p)) {
            Refuse(key, text, L"is not a whole number");
            return std::nullopt;
        }
        return Took(m_ini.GetInt(section, key, defaultValue));
    }

private:
    // Whether the key is read at all: a key missing from a section the file holds keeps the
    // content's value, and a missing section is read as the reader was made to.
    bool Takes(const wchar_t* section, const wchar_t* key)
    {
        const int found = m_ini.FindSection(section);
        m_keyHeld = found >= 0 && m_ini.FindKey(found, key) >= 0;
        m_heldAKey = m_heldAKey || m_keyHeld;
        return m_keyHeld || (found < 0 && m_missingSectionsEmpty);
    }

    // A value the page takes, of the key Takes last looked at.
    template<typename Value>
    Value Took(Value value)
    {
        m_tookAKey = m_tookAKey || m_keyHeld;
        return value;
    }

    // A number as the exchange reads it, or written with a decimal comma in a file from another locale.
    static bool IsNumber(CString text)
    {
        if (ReadExchangedNumber(text))
            return true;
        text.Replace(L',', L'.');
        return ReadExchangedNumber(text).has_value();
    }

    void Refuse(const wchar_t* key, const CString& text, const wchar_t* why)
    {
        m_refusedAValue = true;
        if (m_problems)
            m_problems->push_back(RefusedValue(key, text, why));
    }

    const CIniFile& m_ini;
    std::vector<CString>* m_problems;
    bool m_missingSectionsEmpty;
    bool m_keyHeld = false; // the key Takes last looked at is in the file
    bool m_heldAKey = false;
    bool m_tookAKey = false;
    bool m_refusedAValue = false;
};

struct ReadContent {
    FormulaPageContent content;
    ContentLoad load;
};

ReadContent ReadFormulaPageContent(const CIniFile& ini, const FormulaPageContent& content, std::vector<CString>* problems,
    std::vector<CString>* cut, bool missingSectionsEmpty)
{
    FormulaPageContent loaded = content;
    CheckedReader read(ini, problems, missingSectionsEmpty);
    read.Formula(L"TAB_FORMEL", L"f(x)", L"formula", cut, loaded.formula);
    read.Formula(L"TAB_DERIVATION", L"f'(x)", L"derivative", cut, loaded.derivative);
    read.Text(L"PHYS_CONST", L"PC", loaded.physConstValue);
    for (size_t i = 0; i < loaded.constants.size(); ++i)
        read.Field(L"CONSTANTS", kConstantKeys[i], loaded.constants[i]);
    read.Field(L"CONSTANTS", L"X", loaded.x);
    read.Field(L"CONSTANTS", L"Comma", loaded.digits, true);
    read.Field(L"INTERVALL", L"XA", loaded.xa);
    read.Field(L"INTERVALL", L"XB", loaded.xb);
    if (const auto verify = read.Integer(L"VERIFY", L"VerifyResult", 0))
        loaded.verify = *verify != 0;
    if (const auto format = read.Integer(L"CONSTANTS", L"CommaTyp", 1))
        loaded.numberFormat = std::clamp(*format, 1, 8);
    // The tooltip switch is a key of both pages' files, so it alone does not make a file the page's,
    // nor a load that took only it one that took something.
    const bool heldAPageKey = read.HeldAKey(), tookAPageKey = read.TookAKey();
    if (const auto tooltips = read.Integer(L"CHECKS", L"ViewTooltips", 0))
        loaded.viewTooltips = *tooltips != 0;
    return { loaded, ContentLoadOf(heldAPageKey, tookAPageKey, read.RefusedAValue()) };
}

} // namespace

ContentLoad LoadFormulaPageContent(CIniFile& ini, const CString& path, FormulaPageContent& content, std::vector<CString>* problems,
    std::vector<CString>* cut, ContentFile source)
{
    if (const std::optional<ContentLoad> failed = ReadContentFile(ini, path))
        return *failed;
    const bool parameterFile = source == ContentFile::Parameter;
    std::vector<CString> refused, shortened;
    ReadContent read = ReadFormulaPageContent(ini, content, &refused, &shortened, parameterFile);
    // A parameter file the page takes only in part changes only the values it holds.
    if (read.load == ContentLoad::Part && parameterFile)
        read.content = ReadFormulaPageContent(ini, content, nullptr, nullptr, false).content;
    if (problems)
        problems->insert(problems->end(), refused.begin(), refused.end());
    if (!LoadChangedThePage(read.load)) {
        // The last content's tooltip switch is the one both pages share, whatever became of the rest.
        if (!parameterFile)
            content.viewTooltips = read.content.viewTooltips;
        return read.load;
    }
    if (cut)
        cut->insert(cut->end(), shortened.begin(), shortened.end());
    content = read.content;
    return read.load;
}
