#!/usr/bin/python3
"""Notes the X11 startup-notification messages sent to the root window.

Listens on the root window of DISPLAY for the client messages of the
startup-notification protocol (_NET_STARTUP_INFO_BEGIN starts a message,
_NET_STARTUP_INFO continues it, 20 bytes each, the text ends at a NUL byte),
joins the pieces of each sender window and appends one line a whole message
to the --record file: the time of its last piece (seconds since the epoch),
its kind ("new", "change", "remove") and its ID, e.g.

    1765900000.123456 new 12345-0-host-app-0_TIME4711

Once it listens, the --ready file is created. It ends after --seconds, or
on SIGTERM. Uses libX11 itself through ctypes: nothing but Python is needed.
"""

import argparse
import ctypes
import ctypes.util
import re
import select
import signal
import sys
import time

PROPERTY_CHANGE_MASK = 1 << 22
CLIENT_MESSAGE = 33


class Data(ctypes.Union):
    _fields_ = [("b", ctypes.c_ubyte * 20), ("l", ctypes.c_long * 5)]


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", Data),
    ]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--record", required=True)
    p.add_argument("--ready", required=True)
    p.add_argument("--seconds", type=float, default=120)
    args = p.parse_args()
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    begin = x.XInternAtom(display, b"_NET_STARTUP_INFO_BEGIN", 0)
    more = x.XInternAtom(display, b"_NET_STARTUP_INFO", 0)
    x.XSelectInput(display, x.XDefaultRootWindow(display), PROPERTY_CHANGE_MASK)
    x.XSync(display, 0)
    open(args.ready, "a", encoding="utf-8").close()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    pending = {}
    end = time.monotonic() + args.seconds
    fd = x.XConnectionNumber(display)
    event = Event()
    while time.monotonic() < end:
        if not x.XPending(display):
            select.select([fd], [], [], max(0.0, min(1.0, end - time.monotonic())))
            continue
        x.XNextEvent(display, ctypes.byref(event))
        m = event.client
        if event.type != CLIENT_MESSAGE or m.format != 8 or m.message_type not in (begin, more):
            continue
        if m.message_type == begin:
            pending[m.window] = b""
        elif m.window not in pending:
            continue
        text = pending[m.window] + bytes(m.data.b)
        if b"\0" not in text:
            pending[m.window] = text
            continue
        del pending[m.window]
        text = text.split(b"\0", 1)[0].decode("utf-8", "replace")
        kind, _, rest = text.partition(":")
        found = re.search(r'(?:^|\s)ID=(?:"((?:[^"\\]|\\.)*)"|(\S+))', rest)
        ident = (found.group(1) or found.group(2) or "").replace("\\", "") if found else "-"
        with open(args.record, "a", encoding="utf-8") as f:
            f.write("%.6f %s %s\n" % (time.time(), kind, ident))


if __name__ == "__main__":
    main()
