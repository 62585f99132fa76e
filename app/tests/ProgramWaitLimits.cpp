// Every program these tests start, in this process or as a process of its own, waits as long as the
// tests wait wherever its own limit could otherwise run out on a loaded machine before the event a
// test means: the end a termination signal asks (the last resort's grace and end limit), another
// client's text for a paste, the update check's download, the first client of a program the bus
// started, a script's call to another program's object, and the answers of the print service, the
// sound system and the session bus. A test that checks one of these giving up sets a shorter limit of its own.

#include "platform/base/tests/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ProgramWaitLimits : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string limit = std::to_string(kWaitLimitMs);
        for (const char* name : { "FORMULON_END_WAIT_MS", "FORMULON_SELECTION_WAIT_MS", "FORMULON_UPDATE_WAIT_MS",
                                  "FORMULON_AUTOMATION_IDLE_MS", "FORMULON_PROXY_CALL_WAIT_MS", "FORMULON_PRINT_WAIT_MS",
                                  "FORMULON_SOUND_WAIT_MS", "FORMULON_BUS_WAIT_MS" })
            ::setenv(name, limit.c_str(), 1);
    }
};

[[maybe_unused]] const ::testing::Environment* const g_programWaitLimits = ::testing::AddGlobalTestEnvironment(new ProgramWaitLimits);

} // namespace
