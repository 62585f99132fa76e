#pragma once
// The printers a document can go to: the CUPS destinations, and the one that writes a PDF file.

#include "platform/print/PrintTypes.h"
#include "platform/sys/OutsideCall.h"

#include <optional>
#include <string>
#include <vector>

namespace fln::print {

inline constexpr const wchar_t* kPdfPrinterName = L"Print to file (PDF)";

struct PrinterInfo {
    std::wstring name;
    std::wstring description;
    bool isDefault = false;
    bool toFile = false; // writes a PDF file instead of sending a job
};

struct PrinterList {
    std::vector<PrinterInfo> printers;
    // How the wait for the print service ended: unless it answered, only the PDF printer is listed
    // (and says so). A wait the time ran out on is told in a message box.
    OutsideWait printService = OutsideWait::Answered;
};
// The CUPS destinations, then the PDF printer; exactly one is the default.
PrinterList ListPrinters();
// The default printer, or nothing when there is none.
std::optional<PrinterInfo> DefaultPrinter();
// The PDF printer is found without asking the print service.
std::optional<PrinterInfo> FindPrinter(const std::wstring& name);
// What the user is told when the print service did not answer in time: that, and then what
// followed ("so the document was not printed.").
std::wstring SilentPrintServiceText(const std::wstring& consequence);

// Replaces the system's list for its lifetime (tests: a machine with these printers, or none).
class ScopedPrinterList {
public:
    explicit ScopedPrinterList(std::vector<PrinterInfo> printers);
    ~ScopedPrinterList();
    ScopedPrinterList(const ScopedPrinterList&) = delete;
    ScopedPrinterList& operator=(const ScopedPrinterList&) = delete;

private:
    std::optional<std::vector<PrinterInfo>> m_previous;
};

} // namespace fln::print
