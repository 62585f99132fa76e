/*
 * Lists the system's print queues and submits files to them as jobs, through the print service's
 * client library, which is loaded by name on first use. Each public call hands its work to an
 * OutsideQuestion with a limit of PrintSystemWaitMs(). The worker looks up every library function
 * it needs first, and answers empty or 0 if any is missing.
 */
#include "platform/print/PrintQueues.h"

#include "platform/base/ChosenWait.h"
#include "platform/sys/FileDescriptor.h"
#include "platform/sys/SharedLibrary.h"

#include <cups/cups.h>
#include <fcntl.h>

namespace fln::print {

namespace {

fln::sys::SharedLibrary& Client()
{
    // A function-local static, so the library is loaded once and shared by both questions.
    static fln::sys::SharedLibrary library("libcups.so.2");
    return library;
}

std::vector<PrintQueue> AskForQueues()
{
    auto getDests = Client().function<decltype(cupsGetDests)>("cupsGetDests");
    auto getOption = Client().function<decltype(cupsGetOption)>("cupsGetOption");
    auto freeDests = Client().function<decltype(cupsFreeDests)>("cupsFreeDests");
    if (!getDests || !getOption || !freeDests)
        return {};
    std::vector<PrintQueue> queues;
    cups_dest_t* dests = nullptr;
    int count = getDests(&dests);
    for (int i = 0; i < count; ++i) {
        // Named instances are skipped, so each printer is listed only once, under its base name.
        if (dests[i].instance)
            continue;
        const char* info = getOption("printer-info", dests[i].num_options, dests[i].options);
        queues.push_back({ dests[i].name, info ? info : "", dests[i].is_default != 0 });
    }
    freeDests(count, dests);
    return queues;
}

int Submit(const std::string& queue, const std::string& path, const std::string& title, int copies, const std::atomic<bool>& abandoned)
{
    auto addOption = Client().function<decltype(cupsAddOption)>("cupsAddOption");
    auto printFile = Client().function<decltype(cupsPrintFile)>("cupsPrintFile");
    auto freeOptions = Client().function<decltype(cupsFreeOptions)>("cupsFreeOptions");
    auto cancelJob = Client().function<decltype(cupsCancelJob)>("cupsCancelJob");
    if (!addOption || !printFile || !freeOptions || !cancelJob)
        return 0;
    std::string copiesText = std::to_string(copies);
    cups_option_t* options = nullptr;
    // The option list starts empty (count 0, null pointer), so the returned count is 1.
    int optionCount = addOption("copies", copiesText.c_str(), 0, &options);
    int job = printFile(queue.c_str(), path.c_str(), title.c_str(), optionCount, options);
    freeOptions(optionCount, options);
    // The user was told the document was not printed.
    if (job > 0 && abandoned)
        cancelJob(queue.c_str(), job);
    // A zero or negative job number from the service both come back as 0, meaning refused.
    return job > 0 ? job : 0;
}

// User-interface thread only, as the dialogs and printer DCs that ask.
OutsideQuestion<std::vector<PrintQueue>> g_queueQuestion;
OutsideQuestion<int> g_jobQuestion;

} // namespace

std::uint32_t PrintSystemWaitMs() { return ChosenWaitMs("FORMULON_PRINT_WAIT_MS").value_or(5000); }

PrintQueueList SystemPrintQueues()
{
    // If no answer arrives, the list is empty and end says why.
    auto asked = g_queueQuestion.Ask([](const std::atomic<bool>&) { return AskForQueues(); }, PrintSystemWaitMs());
    return { asked.answer ? std::move(*asked.answer) : std::vector<PrintQueue>(), asked.end };
}

PrintSubmission SubmitPrintFile(const std::string& queue, int fd, const std::string& title, int copies)
{
    // The shared copy of the descriptor stays open for as long as the worker's lambda lives, even
    // after the caller has stopped waiting and closed fd.
    auto own = std::make_shared<FileDescriptor>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!*own)
        return {};
    auto asked = g_jobQuestion.Ask(
        [own, queue, title, copies](const std::atomic<bool>& abandoned) {
            // Opening through /proc/self/fd reopens the file, so it is read from its start
            // whatever fd's offset is.
            return Submit(queue, "/proc/self/fd/" + std::to_string(own->get()), title, copies, abandoned);
        },
        PrintSystemWaitMs());
    return { asked.answer.value_or(0), asked.end };
}

}
