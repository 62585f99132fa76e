// Input events' times on the program's clock, from a server's clock with its own start.

#include <gtest/gtest.h>

#include "platform/display/EventTime.h"

namespace {

TEST(EventTimeMapping, EventsKeepTheirDistancesAndNeverLandAfterTheyAreRead)
{
    EventTimeMapping mapping;
    struct Step {
        std::uint32_t serverTime, now, programTime;
        const char* why;
    } steps[] = {
        { 1000, 50000, 50000, "the first event is taken as made when it is read" },
        { 1300, 50400, 50300, "one read late keeps when it was made" },
        { 1200, 50900, 50200, "a batch read together keeps its distances" },
        { 2000, 50800, 50800, "the server's clock ahead of the guess: the event is made now" },
        { 2100, 51500, 50900, "and the new distance holds for the next" },
    };
    // Row four maps 2000 to 51000, after its read at 50800, so it gets 50800; row five, 100 ms
    // later, then lands at 50900 rather than 51100.
    for (const Step& step : steps)
        EXPECT_EQ(mapping.ProgramTime(step.serverTime, step.now), step.programTime) << step.why;
}

TEST(EventTimeMapping, BothClocksWrapAsTheTickCountDoes)
{
    EventTimeMapping server;
    EXPECT_EQ(server.ProgramTime(0xFFFFFF00u, 60000), 60000u);
    // 0x64 is 256 + 100 ticks after 0xFFFFFF00 once the server's count wraps, so 60000 + 356.
    EXPECT_EQ(server.ProgramTime(0x64, 60400), 60356u) << "356 ms later, past the server's wrap";
    // 0x200 is 768 ticks after the first event, 60768, later than its read at 60500, so it gets
    // 60500.
    EXPECT_EQ(server.ProgramTime(0x200, 60500), 60500u) << "ahead, past the wrap";
    EventTimeMapping program;
    EXPECT_EQ(program.ProgramTime(5000, 0xFFFFFFF0u), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 30 overflows 32 bits to 14, still before the read at 40.
    EXPECT_EQ(program.ProgramTime(5030, 40), 14u) << "30 ms later, past the program's wrap";
    EXPECT_EQ(program.ProgramTime(4990, 50), 0xFFFFFFE6u) << "an earlier event, before the wrap";
}

}
