#pragma once
// The README's bus client, run as the README runs it (the system's Python with its GLib bindings):
// CreateInstance, then one member of the object it made, called with the arguments given (a Python
// list of GLib.Variant); it prints the answer, or the name of the error the program answered with,
// and waits half the tests' wait limit for each answer.

#include "platform/base/tests/WaitUntil.h"

#include <string>

inline std::string ReadmeBusClientScript(const std::string& member, const std::string& arguments)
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
           "    (value,) = call(program, page, 'org.formulon.Automation.Members', '" + member + "',\n"
           "                    GLib.Variant('(av)', (" + arguments + ",)), '(v)')\n"
           "    print(value)\n"
           "except GLib.Error as error:\n"
           "    print(Gio.DBusError.get_remote_error(error) or error.message)\n";
}
