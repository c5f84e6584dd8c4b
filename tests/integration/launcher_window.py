#!/usr/bin/python3
"""A work window that follows links the way a GTK application does.

A GTK 3 window titled by --title, with a text entry that has the focus. Each
time Return is pressed in the entry, the window reads the first line of the
--request file, "MODE LINK", and starts --launcher with LINK, as a desktop
entry runs it:

    click   DESKTOP_STARTUP_ID made by GDK's launch context with the time of
            that key press (what GLib does for an entry that asks for
            startup notification, on X11: "..._TIME<t>")
    time0   the same id with the time 0, as a launch context without an
            input time makes it ("..._TIME0")
    none    no DESKTOP_STARTUP_ID or XDG_ACTIVATION_TOKEN at all

The id is appended to the --record file as one line, "MODE ID" ("none -" for
none), after the launcher has ended. Once the window is shown, the --ready
file is created. SIGTERM ends it with status 0.
"""

import argparse
import os
import re
import signal
import subprocess

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--title", required=True)
    p.add_argument("--launcher", required=True, help="the installed launcher script")
    p.add_argument("--entry", required=True, help="the desktop entry the launcher belongs to")
    p.add_argument("--request", required=True)
    p.add_argument("--record", required=True)
    p.add_argument("--ready", required=True)
    args = p.parse_args()
    info = Gio.DesktopAppInfo.new_from_filename(args.entry)
    if info is None:
        raise SystemExit("cannot read " + args.entry)

    def follow(entry):
        with open(args.request, encoding="utf-8") as f:
            mode, link = f.readline().rstrip("\n").split(" ", 1)
        env = dict(os.environ)
        env.pop("DESKTOP_STARTUP_ID", None)
        env.pop("XDG_ACTIVATION_TOKEN", None)
        startup_id = "-"
        if mode in ("click", "time0"):
            context = entry.get_display().get_app_launch_context()
            context.set_timestamp(Gtk.get_current_event_time())
            startup_id = context.get_startup_notify_id(info, [Gio.File.new_for_uri(link)])
            if mode == "time0":
                startup_id = re.sub(r"_TIME[0-9]+$", "_TIME0", startup_id)
            env["DESKTOP_STARTUP_ID"] = startup_id
        elif mode != "none":
            raise SystemExit("unknown mode " + mode)
        subprocess.run([args.launcher, link], env=env, stdin=subprocess.DEVNULL, check=False, timeout=60)
        with open(args.record, "a", encoding="utf-8") as f:
            f.write(mode + " " + startup_id + "\n")

    window = Gtk.Window(title=args.title)
    window.set_default_size(400, 300)
    entry = Gtk.Entry()
    entry.connect("activate", follow)
    window.add(entry)
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: open(args.ready, "a", encoding="utf-8").close())
    window.show_all()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
