#!/usr/bin/python3
"""A stand-in desktop file manager for integration tests.

Owns org.freedesktop.FileManager1 on the session bus named by
DBUS_SESSION_BUS_ADDRESS and serves /org/freedesktop/FileManager1 with the
three methods of the freedesktop file-manager interface (ShowFolders,
ShowItems, ShowItemProperties, each taking "as" URIs and "s" startup id).

Each call is appended to the --record file as one JSON line, written and
closed before the reply is sent, so a client that got its reply finds its
call recorded:

    {"method":"ShowItems","uris":["file:///tmp/x"],"startup":""}

Keys in that order, no blanks, ASCII only (json.dumps escapes anything else
as \\uXXXX). D-Bus strings are valid UTF-8, so each line is an exact,
unambiguous copy of what arrived.

With --times FILE, the time of each call's arrival (seconds since the epoch,
six decimals) is appended to FILE as one line, in the order of the record.

With --error NAME[:MESSAGE] every call is recorded and then answered with
that D-Bus error, as a file manager does when it refuses an item.

Once the name is owned, the --ready file is created. SIGTERM or SIGINT ends
the service with status 0; losing the name or the bus ends it with status 1.
"""

import argparse
import json
import os
import signal
import sys
import time

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = "org.freedesktop.FileManager1"
OBJECT_PATH = "/org/freedesktop/FileManager1"

INTROSPECTION = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItemProperties">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>
"""


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--record", required=True, help="file that receives one JSON line per call")
    p.add_argument("--ready", help="file created once the bus name is owned")
    p.add_argument("--times", help="file that receives the arrival time of each call")
    p.add_argument("--error", metavar="NAME[:MESSAGE]",
                   help="answer every call with this D-Bus error")
    return p.parse_args()


def main():
    args = parse_args()
    error_name, error_message = None, ""
    if args.error:
        error_name, _, error_message = args.error.partition(":")
        error_message = error_message or "refused by the test file manager"

    loop = GLib.MainLoop()
    status = {"code": 0}
    interface = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]

    def on_call(_conn, _sender, _path, _iface, method, params, invocation):
        arrived = time.time()
        uris, startup = params.unpack()
        line = json.dumps({"method": method, "uris": uris, "startup": startup},
                          separators=(",", ":"), ensure_ascii=True)
        with open(args.record, "a", encoding="ascii") as f:
            f.write(line + "\n")
        if args.times:
            with open(args.times, "a", encoding="ascii") as f:
                f.write(f"{arrived:.6f}\n")
        if error_name:
            invocation.return_dbus_error(error_name, error_message)
        else:
            invocation.return_value(None)

    def on_bus_acquired(conn, _name):
        conn.register_object(OBJECT_PATH, interface, on_call, None, None)

    def on_name_acquired(_conn, _name):
        if args.ready:
            with open(args.ready, "w", encoding="ascii") as f:
                f.write(f"{os.getpid()}\n")

    def on_name_lost(_conn, name):
        print(f"filemanager_service: lost or could not own {name}", file=sys.stderr)
        status["code"] = 1
        loop.quit()

    def on_signal():
        loop.quit()
        return GLib.SOURCE_REMOVE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, on_signal)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, on_signal)
    owner = Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME,
                             Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                             on_bus_acquired, on_name_acquired, on_name_lost)
    loop.run()
    Gio.bus_unown_name(owner)
    return status["code"]


if __name__ == "__main__":
    sys.exit(main())
