#!/usr/bin/python3
"""Answers a file manager's dialog that asks how to connect to a share.

    mount_answer.py [--wait SECONDS] [--text FILE] [--user NAME --domain NAME --password TEXT]

Waits, through the accessibility bus (AT-SPI), for a dialog with a "Connect"
button on screen (GTK's mount dialog in Thunar, GNOME Files, Nemo and Caja),
writes the dialog's texts, one a line, to FILE, and connects: as the
preselected Anonymous, or with --user as "Registered User" with that name,
domain and password. Exit status 0 when Connect was pressed; 1 when no such
dialog appeared within SECONDS (default 30); 2 for a dialog that could not be
filled in.
"""

import argparse
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BUTTONS = (Atspi.Role.PUSH_BUTTON, Atspi.Role.BUTTON) if hasattr(Atspi.Role, "BUTTON") else (Atspi.Role.PUSH_BUTTON,)


def children(accessible):
    try:
        count = accessible.get_child_count()
    except GLib.Error:
        return
    for i in range(count):
        try:
            child = accessible.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            yield child


def walk(accessible, depth=0):
    yield accessible
    if depth < 40:
        for child in children(accessible):
            yield from walk(child, depth + 1)


def showing(accessible):
    try:
        return accessible.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False


def role(accessible):
    try:
        return accessible.get_role()
    except GLib.Error:
        return None


def name(accessible):
    try:
        return accessible.get_name() or ""
    except GLib.Error:
        return ""


def named(accessible, label):
    """GTK 4 names a button after its mnemonic and its label
    ("Co_nnect Connect"), GTK 3 after its label."""
    text = name(accessible).replace("_", "")
    return text == label or text == label + " " + label


def find_dialog():
    """The showing window that holds a showing "Connect" button."""
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        for window in children(app):
            # GTK 4 reports its dialogs as not showing.
            if not showing(window) and role(window) != Atspi.Role.DIALOG:
                continue
            for item in walk(window):
                if role(item) in BUTTONS and named(item, "Connect"):
                    return window, item
    return None, None


def texts(window):
    out = []
    for item in walk(window):
        if role(item) == Atspi.Role.LABEL and name(item):
            out.append(name(item))
    return out


def click(accessible):
    """A click in the middle of ACCESSIBLE, as a user makes it."""
    try:
        box = Atspi.Component.get_extents(accessible, Atspi.CoordType.SCREEN)
    except GLib.Error:
        return False
    if box.width <= 0 or box.height <= 0:
        return False
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=False, timeout=10)
    return True


def press(accessible):
    # GTK 4's check boxes offer no action: they are clicked.
    try:
        if Atspi.Action.get_n_actions(accessible) > 0 and Atspi.Action.do_action(accessible, 0):
            return True
    except GLib.Error:
        pass
    return click(accessible)


def set_text(entry, text):
    try:
        if Atspi.EditableText.set_text_contents(entry, text):
            return True
    except GLib.Error:
        pass
    # GTK 4 has no editable text interface: the entry is clicked and the text
    # typed, as a user would.
    if not click(entry):
        return False
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"], check=False, timeout=10)
    subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", "20", text], check=False, timeout=30)
    return True


def fill(window, user, domain, password):
    items = list(walk(window))
    # A radio button in GTK 3, a check box in GTK 4.
    registered = [i for i in items if role(i) in (Atspi.Role.RADIO_BUTTON, Atspi.Role.CHECK_BOX)
                  and named(i, "Registered User")]
    if registered and not press(registered[0]):
        return "cannot choose Registered User"
    time.sleep(0.3)
    entries = [i for i in walk(window) if role(i) in (Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.PASSWORD_TEXT)]
    wanted = {"Username": user, "Domain": domain, "Password": password}
    filled = set()
    for entry in entries:
        label = name(entry)
        if label not in wanted:
            # GTK 3 names an entry after the label beside it through a relation.
            try:
                for relation in entry.get_relation_set():
                    if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                        label = name(relation.get_target(0))
            except GLib.Error:
                pass
        if label in wanted:
            if not set_text(entry, wanted[label]):
                return "cannot type into %s" % label
            filled.add(label)
    if filled != set(wanted):
        return "entries found: %s" % sorted(filled)
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--wait", type=float, default=30)
    p.add_argument("--text")
    p.add_argument("--user")
    p.add_argument("--domain", default="WORKGROUP")
    p.add_argument("--password", default="")
    args = p.parse_args()
    end = time.monotonic() + args.wait
    window, button = find_dialog()
    while window is None and time.monotonic() < end:
        time.sleep(0.2)
        window, button = find_dialog()
    if window is None:
        print("mount_answer: no dialog with a Connect button", file=sys.stderr)
        return 1
    if args.text:
        with open(args.text, "w", encoding="utf-8") as f:
            f.write("".join(t + "\n" for t in texts(window)))
    if args.user is not None:
        problem = fill(window, args.user, args.domain, args.password)
        if problem:
            print("mount_answer: %s" % problem, file=sys.stderr)
            return 2
    if not press(button):
        print("mount_answer: cannot press Connect", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
