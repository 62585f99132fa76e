#pragma once

// The system's print queues, through the print service's client library, which is loaded on
// first use. Without the library there are no queues and no job can be sent.
//
// The print service is another program, which may answer late or never: each question to it is
// asked on a thread of its own (OutsideCall.h), and the caller waits PrintSystemWaitMs() at most,
// its windows shown meanwhile. A question it has not answered is not asked again until it has.

#include "platform/sys/OutsideCall.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fln::print {

struct PrintQueue {
    std::string name;
    std::string description;
    bool isDefault = false;
};

struct PrintQueueList {
    std::vector<PrintQueue> queues; // empty unless answered
    OutsideWait end = OutsideWait::Answered;
};
PrintQueueList SystemPrintQueues();

// Sends the file open at fd, read from its start, to the queue (the call keeps a descriptor of its
// own for as long as it runs). The job's number, 0 when the service refused it. A job the service
// takes only after the caller stopped waiting is cancelled again.
struct PrintSubmission {
    int job = 0;
    OutsideWait end = OutsideWait::Answered;
};
PrintSubmission SubmitPrintFile(const std::string& queue, int fd, const std::string& title, int copies);

// The longest a question to the print service is waited for: 5 s, or FORMULON_PRINT_WAIT_MS.
std::uint32_t PrintSystemWaitMs();

}
