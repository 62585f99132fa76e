#pragma once
// How a page's load of a content file went (a parameter file, a date file, the last content), and
// what the user is told of it. Both pages keep one rule, whichever way the file came in: a load
// changes only what it took, and names each value it did not take. A file the page takes whole is
// the page's content, so what it lacks gives the page's defaults (as its reader says); a file the
// page takes only in part changes only the values it holds and the page could take.

#include "platform/base/CString.h"

#include <optional>
#include <vector>

class CIniFile;

enum class ContentLoad {
    Whole,        // every value the file holds was taken
    Part,         // some values were taken; each one refused keeps its field and is named
    NothingTaken, // the file holds the page's keys, but the page could take none of their values
    NothingHeld,  // the file holds none of the page's keys
    Unreadable,   // the file could not be read; the reason is the last error
};

// Whether the load changed the page; when not, the page is as it was.
inline bool LoadChangedThePage(ContentLoad load)
{
    return load == ContentLoad::Whole || load == ContentLoad::Part;
}

// Reads the file into the mirror. Nothing when it holds sections to look at; otherwise
// NothingHeld (no section at all, the last error ERROR_SUCCESS) or Unreadable (the reason as the
// last error).
std::optional<ContentLoad> ReadContentFile(CIniFile& ini, const CString& path);

// The outcome of reading the values of a file that holds sections: whether any of the page's own
// keys was held and taken, and whether one was refused.
ContentLoad ContentLoadOf(bool heldAPageKey, bool tookAPageKey, bool refusedAValue);

// The line that names a value the page refused: "key" = "text" why, with a long text cut.
CString RefusedValue(const wchar_t* key, CString text, const wchar_t* why);

// What the user is told of the load of path; empty when it loaded whole. `page` names the page
// where one box reports the loads of both ("the Date & Time page"); null where the page is plain.
// An unreadable file's reason is read from the last error, so nothing may come between the load
// and this.
CString ContentLoadReport(const CString& path, ContentLoad load, const std::vector<CString>& refused, const wchar_t* page = nullptr);
