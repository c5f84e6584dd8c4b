#!/usr/bin/python3
"""Types keys into GNOME Shell through org.gnome.Mutter.RemoteDesktop.

    gnome_keys.py KEY...

KEY is Return, Tab, Escape, Down, Up, a single printable ASCII character, or
MOD+KEY with MOD ctrl, shift or alt (ctrl+c). The keys go to the focused
window, in order, each pressed and released. Mutter ends a remote-desktop
session with the connection that made it, so one process types them all; the
first key of a session is lost, so a Shift comes first. Exit status 0 when
every key was sent, 1 otherwise.
"""

import sys
import time

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

KEYSYMS = {"Return": 0xFF0D, "Tab": 0xFF09, "Escape": 0xFF1B, "Down": 0xFF54, "Up": 0xFF52,
           "ctrl": 0xFFE3, "shift": 0xFFE1, "alt": 0xFFE9}


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and 0x20 <= ord(name) < 0x7F:
        return ord(name)
    raise ValueError("unknown key: " + name)


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000, None)


def main(keys):
    try:
        strokes = [[keysym(part) for part in key.split("+")] if key != "+" else [ord("+")] for key in keys]
    except ValueError as err:
        print(err, file=sys.stderr)
        return 1
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    (session,) = call(bus, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                      "CreateSession", None, "(o)").unpack()
    iface = "org.gnome.Mutter.RemoteDesktop.Session"
    call(bus, session, iface, "Start")
    # The shell sets the session's virtual keyboard up after Start returns.
    time.sleep(0.5)

    def send(sym, down):
        call(bus, session, iface, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, down)))

    # The shell drops the first keys of a session while it sets up the
    # session's keyboard: two Shifts, a moment apart, go first.
    for _ in range(2):
        send(KEYSYMS["shift"], True)
        send(KEYSYMS["shift"], False)
        time.sleep(0.3)
    for stroke in strokes:
        for sym in stroke:
            send(sym, True)
        for sym in reversed(stroke):
            send(sym, False)
        # A moment between strokes, as a person types: a window that a key
        # opens gets the next one.
        time.sleep(0.1)
    # Stopping the session drops the keys it has not delivered yet.
    time.sleep(0.5)
    call(bus, session, iface, "Stop")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
