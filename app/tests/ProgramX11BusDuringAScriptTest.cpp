// Another program's calls on the bus while a script of the program's runs without end: the client of
// the README makes its object and reads the page's formula, and is answered while the script runs,
// as it is while a menu or a box is open.

#include "app/tests/ProgramX11Fixture.h"

#include <fstream>
#include <string>

namespace {

// The README's client, run as the README runs it (the system's Python with its GLib bindings):
// CreateInstance, then GetFormulaString on the object it made; prints the
// formula, or the name of the error the program answered with. It waits half the tests' wait limit
// for each answer.
std::string ClientScript()
{
    return "from gi.repository import Gio, GLib\n"
           "bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)\n"
           "name = 'org.formulon.FLN.Application'\n"
           "def call(program, path, interface, method, arguments, reply):\n"
           "    return bus.call_sync(program, path, interface, method, arguments, GLib.VariantType(reply),\n"
           "                         Gio.DBusCallFlags.NONE, " + std::to_string(kWaitLimitMs / 2) + ", None).unpack()\n"
           "(program,) = call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'GetNameOwner',\n"
           "                  GLib.Variant('(s)', (name,)), '(s)')\n"
           "try:\n"
           "    (page,) = call(program, '/FLN/Application', 'org.formulon.Automation.ClassObject', 'CreateInstance', None, '(o)')\n"
           "    (value,) = call(program, page, 'org.formulon.Automation.Members', 'GetFormulaString', GLib.Variant('(av)', ([],)), '(v)')\n"
           "    print(value)\n"
           "except GLib.Error as error:\n"
           "    print(Gio.DBusError.get_remote_error(error) or error.message)\n";
}

// A script that puts its own formula on the page and then loops for ever: a client that reads that
// formula was answered while the script ran. Before the program serves the bus during a script's
// run, each client waits out its time-out.
TEST_F(ProgramX11, ABusClientIsAnsweredWhileAScriptLoops)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "python3");
    PrivateBus bus;
    ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
    const std::string client = bus.root() + "/client.py";
    std::ofstream(client) << ClientScript();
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
