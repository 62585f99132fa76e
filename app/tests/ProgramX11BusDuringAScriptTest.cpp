// Another program's calls on the bus while a script of the program's runs without end: the client of
// the README makes its object and reads the page's formula, and is answered while the script runs,
// as it is while a menu or a box is open.

#include "app/tests/ProgramX11Fixture.h"
#include "app/tests/ReadmeBusClient.h"

#include <fstream>
#include <string>

namespace {

// A script that puts its own formula on the page and then loops for ever: a client that reads that
// formula was answered while the script ran. Before the program serves the bus during a script's
// run, each client waits out its time-out.
TEST_F(ProgramX11, ABusClientIsAnsweredWhileAScriptLoops)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "python3");
    PrivateBus bus;
    ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
    const std::string client = bus.root() + "/client.py";
    std::ofstream(client) << ReadmeBusClientScript("GetFormulaString", "[]");
    ScriptPagePlaces places;
    ASSERT_NO_FATAL_FAILURE(StartForTheScriptPage(places));
    ASSERT_TRUE(WaitFor([&] { return RunCommand(Busctl() + "status --no-pager org.formulon.FLN.Application").status == 0; }))
        << "the program did not publish its class";
    ASSERT_NO_FATAL_FAILURE(TypeScript(places, { "Dim n", "FLN.SetFormulaString \"7*x\"", "Do : n = n + 1 : Loop" }));
    ASSERT_TRUE(ClickAt(places.run));
    std::string answer;
    EXPECT_TRUE(WaitFor([&] { return (answer = RunCommand("env PATH=/usr/bin:/bin python3 " + client).output) == "7*x\n"; }))
        << "the last answer: " << answer;
    ASSERT_EQ(Xdotool("key Escape"), 0);
}

} // namespace
