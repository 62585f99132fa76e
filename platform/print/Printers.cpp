// The printer list from CUPS, which a test can replace.

#include "platform/print/Printers.h"

#include "platform/base/CString.h"
#include "platform/base/MessageBox.h"
#include "platform/base/StringFormat.h"
#include "platform/print/PrintQueues.h"

#include <algorithm>
#include <mutex>

namespace fln::print {

namespace {

// Guards g_override: the list functions read it, and ScopedPrinterList swaps it, under this lock.
std::mutex g_mutex;
// When set, ListPrinters returns exactly this list with printService Answered and no PDF printer
// added.
std::optional<std::vector<PrinterInfo>> g_override;

PrinterInfo pdfPrinter(bool silentService)
{
    // The description says the service did not answer whenever the wait ended other than answered,
    // including a wait the user gave up.
    return { kPdfPrinterName,
        silentService ? L"Writes a PDF file (the printing system did not answer)" : L"Writes the document to a PDF file", false, true };
}

PrinterList systemPrinters()
{
    PrintQueueList queues = SystemPrintQueues();
    PrinterList list { {}, queues.end };
    for (const PrintQueue& queue : queues.queues) {
        PrinterInfo printer;
        printer.name = Utf8ToWide(queue.name).value_or(L"");
        printer.description = Utf8ToWide(queue.description).value_or(L"");
        printer.isDefault = queue.isDefault;
        list.printers.push_back(std::move(printer));
    }
    PrinterInfo pdf = pdfPrinter(queues.end != OutsideWait::Answered);
    // The PDF printer is the default only when no queue is. When the service did not answer, it is
    // alone and so the default.
    pdf.isDefault = std::none_of(list.printers.begin(), list.printers.end(), [](const PrinterInfo& p) { return p.isDefault; });
    list.printers.push_back(std::move(pdf));
    // Told once per wait that ran out; the user who gave the wait up knows why.
    if (queues.end == OutsideWait::TimedOut)
        ShowMessageBox(SilentPrintServiceText(L"so its printers are not listed. You can still print to a PDF file.").c_str(), nullptr,
            MB_OK | MB_ICONEXCLAMATION);
    return list;
}

} // namespace

PrinterList ListPrinters()
{
    {
        std::lock_guard lock(g_mutex);
        // The lock is released before systemPrinters, so the wait for the service never holds it.
        if (g_override)
            return { *g_override };
    }
    return systemPrinters();
}

std::optional<PrinterInfo> DefaultPrinter()
{
    auto printers = ListPrinters().printers;
    auto found = std::find_if(printers.begin(), printers.end(), [](const PrinterInfo& p) { return p.isDefault; });
    // With no default, the first printer stands in; an empty list gives nothing.
    if (found == printers.end())
        return printers.empty() ? std::nullopt : std::optional(printers.front());
    return *found;
}

std::optional<PrinterInfo> FindPrinter(const std::wstring& name)
{
    {
        std::lock_guard lock(g_mutex);
        // The PDF printer is found without the service only when no test list is in place; with
        // one, it is found only if that list names it.
        if (!g_override && name == kPdfPrinterName)
            return pdfPrinter(false);
    }
    auto printers = ListPrinters().printers;
    auto found = std::find_if(printers.begin(), printers.end(), [&](const PrinterInfo& p) { return p.name == name; });
    return found == printers.end() ? std::nullopt : std::optional(*found);
}

std::wstring SilentPrintServiceText(const std::wstring& consequence)
{
    // Rounds up to whole seconds: 300 ms gives 1 second and 1500 ms gives 2.
    const unsigned seconds = (PrintSystemWaitMs() + 999) / 1000;
    return FormatWide(L"The printing system did not answer within %u %ls,\n", seconds, seconds == 1 ? L"second" : L"seconds") + consequence;
}

ScopedPrinterList::ScopedPrinterList(std::vector<PrinterInfo> printers)
{
    std::lock_guard lock(g_mutex);
    // The destructor puts the previous list back, so nested scopes unwind in order.
    m_previous = std::move(g_override);
    g_override = std::move(printers);
}

ScopedPrinterList::~ScopedPrinterList()
{
    std::lock_guard lock(g_mutex);
    g_override = std::move(m_previous);
}

} // namespace fln::print
