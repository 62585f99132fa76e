// Another program's call on the bus that meets a field of the Formula page holding no number (a
// constant loaded from a file as "2,5", which typing could never put there): the README's client is
// answered at once with the fields that hold numbers, and no box is put before the desktop's user.

#include "app/tests/ProgramX11Fixture.h"

#include <fstream>
#include <string>

namespace {

// The README's client, run as the README runs it: CreateInstance, then GetFormulaResult(2.0) on the
// object it made; prints the value, or the name of the error the program answered with. It waits
// half the tests' wait limit for the answer.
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
           "    (value,) = call(program, page, 'org.formulon.Automation.Members', 'GetFormulaResult',\n"
           "                    GLib.Variant('(av)', ([GLib.Variant('d', 2.0)],)), '(v)')\n"
           "    print(value)\n"
           "except GLib.Error as error:\n"
           "    print(Gio.DBusError.get_remote_error(error) or error.message)\n";
}

// B comes before C in the page's exchange: C's 1 is read although B's text is no number.
TEST_F(ProgramX11, ABusCallMeetingAFieldWithoutANumberIsAnsweredAtOnceWithoutABox)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "python3");
    PrivateBus bus;
    ASSERT_TRUE(bus.running()) << "dbus-daemon did not start";
    const std::string client = bus.root() + "/client.py";
    std::ofstream(client) << ClientScript();
    const std::string file = MadeFilesFolder() + "/sample.fm";
    TempSettingsFolder::WriteAll(file, "[TAB_FORMEL]\nf(x)=x*A+C\n[CONSTANTS]\nA=3\nB=2,5\nC=1\n");
    ASSERT_TRUE(StartOnServer({ file })) << "no main window was mapped";
    ASSERT_TRUE(WaitFor([&] { return RunCommand(Busctl() + "status --no-pager org.formulon.FLN.Application").status == 0; }))
        << "the program did not publish its class";
    EXPECT_EQ(RunCommand("env PATH=/usr/bin:/bin python3 " + client).output, "7.0\n");
    EXPECT_FALSE(ProgramWindow(m_x, 0, "Formulon").has_value()) << "a box was shown: " << Picture();
    // A second client is not held behind anything either.
    EXPECT_EQ(RunCommand("env PATH=/usr/bin:/bin python3 " + client).output, "7.0\n");
}

} // namespace
