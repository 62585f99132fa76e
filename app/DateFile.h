#pragma once
// The Date & Time page's content on disk: the date file (".fmd", INI format) of the "Load
// Content..." and "Save Content..." commands, and the page's sections of the last-content file
// "Fln.ini". The file is written through the INI mirror, whose writes replace the file atomically;
// what a file holds is taken as ContentLoad.h says.

#include "app/ContentLoad.h"
#include "platform/base/CString.h"

#include <vector>

class CDlgCalendarView;
class CIniFile;

// What the page keeps on disk.
struct DatePageContent {
    CString input;
    BOOL viewTooltips = TRUE;
    int dateFormat = 1;
};

class CDateFile {
public:
    static DatePageContent ContentOf(const CDlgCalendarView& view);
    // Sets the page's four sections in the mirror without writing the file.
    static void Put(CIniFile& ini, const DatePageContent& content);
    // Writes the page's input, tooltip switch and date format in one change of the file; FALSE,
    // with the reason as the last error, when the file could not be written.
    static BOOL Save(CIniFile& ini, const CString& path, const DatePageContent& content);
    static BOOL Save(CDlgCalendarView& view, const CString& path);
    // Loads the file into the page (ContentLoad.h): a value the page cannot take (an input longer than
    // its line, a switch or date format out of range) keeps the page's and is described in refused,
    // one line each; the page changes only when the load took something.
    static ContentLoad Load(CDlgCalendarView& view, const CString& path, std::vector<CString>* refused = nullptr);

    // The commands: a file dialog, then the file; a refused or unwritable file is reported.
    static void OnSaveContent(CDlgCalendarView& view);
    static void OnLoadContent(CDlgCalendarView& view);
};

// The filter of the date-file dialogs.
extern const wchar_t kDateFileFilter[];
