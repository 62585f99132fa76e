#pragma once
// The Formula page's content as a parameter file (".fm", INI format) and as its part of the
// last-content file "Fln.ini". Field values are kept as the user typed them; the writer replaces
// only its own eight sections, so the Date & Time page's sections of "Fln.ini" survive.

#include "app/ContentLoad.h"
#include "app/IniFile.h"

#include <array>
#include <vector>

struct FormulaPageContent {
    CString formula;                    // the formula of the last calculation
    CString derivative;
    CString physConstValue;             // the value text of the chosen physical constant
    std::array<CString, 7> constants;   // the texts of the fields A to G
    CString x, digits, xa, xb;          // the texts of the fields x, digit count, xa and xb
    int numberFormat = 1;               // NumberFormatMode, 1 to 8
    BOOL verify = FALSE;
    BOOL viewTooltips = FALSE;
};

// The longest formula (and derivative) the page takes, as many characters as its input line holds:
// a longer one read from a file is cut to it, so that no file makes the page slow to load or show.
constexpr int kLongestFormula = 1024;

// The filter of the parameter-file dialogs.
extern const wchar_t kParameterFileFilter[];

// Sets the page's eight sections in the mirror, each key once, without writing the file.
void PutFormulaPageContent(CIniFile& ini, const FormulaPageContent& content);
// FALSE, with the reason as the last error, when the file could not be written.
BOOL SaveFormulaPageContent(CIniFile& ini, const CString& path, const FormulaPageContent& content);
// Which file the content comes from, which decides what the file's gaps give. Within a section the
// file holds, a key it lacks keeps what content holds in either.
enum class ContentFile {
    // A parameter file the user chose (opened or named on the command line) is the page's content:
    // one the page takes whole gives, for a section it lacks, empty texts, the switches off and the
    // number format 1; one the page takes only in part keeps content's values there.
    Parameter,
    // The last-content file may lack the page's sections (written by the other page alone, or
    // damaged and read within its bounds): what it lacks keeps what content holds, the page's
    // defaults at the start. Its tooltip switch, shared with the Date & Time page, is taken even
    // when nothing else is.
    LastContent,
};

// Reads the file over content, its gaps as `source` says; the number format is brought into 1..8. A
// value the page could not take (a field text that is no number, a digit count that is no integer, a
// switch or number format with no integer at its start) leaves content's value as it was and is
// described in problems, one line each. A formula or derivative longer than kLongestFormula is cut
// to it and named in cut ("formula", "derivative"). Content changes only when the load took
// something (LoadChangedThePage): not when the file cannot be read (the reason as the last error),
// holds none of the page's keys, or holds only values the page refused. The tooltip switch, which
// the Date & Time page's files hold as well, is not counted as one of the page's keys.
ContentLoad LoadFormulaPageContent(CIniFile& ini, const CString& path, FormulaPageContent& content,
    std::vector<CString>* problems = nullptr, std::vector<CString>* cut = nullptr, ContentFile source = ContentFile::Parameter);
