#!/usr/bin/python3
"""Chooses an item of the menu that has the keyboard focus by its label.

    menu_choose.py LABEL [LABEL...]

The menu must be open already. Each LABEL but the last names a submenu on
the way (Scripts, say). The items are found by their labels through the
accessibility bus (AT-SPI), wherever they stand: other applications' "Open
With" items, a longer menu or a different order change nothing.

GTK 3 and GTK 4 put their menus in the accessible tree: each item on the
way is activated through its accessible action, preferring an item that is
on screen over one of the same name in a closed menu (a menu bar's).
Qt 5 leaves popup menus out of the tree, but reports the item that has the
focus: there the item is reached from the keyboard, as a user does it (Down
to the next item, Right into a submenu, Return), asking after every key
which item now has the focus.

Exit status 0 when the last LABEL was activated; 1, with the labels passed
on standard error, when the menu ended (it came round to its first item
again) or the focus stopped moving. Every wait is bounded.
"""

import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# A submenu's item is a "menu" in GTK 3.
ITEM_ROLES = (Atspi.Role.MENU_ITEM, Atspi.Role.MENU, Atspi.Role.CHECK_MENU_ITEM, Atspi.Role.RADIO_MENU_ITEM)
# Longer than any menu here, so the loop ends even if no item repeats.
MAX_STEPS = 60
# How long to wait for the focus to move after a key.
KEY_WAIT = 3.0

focused = []


def on_focus(event):
    if event.detail1 != 1:
        return
    try:
        name = event.source.get_name()
    except GLib.Error:
        return
    # GTK 3 also reports the submenu itself, without a name.
    if name:
        focused.append(name)


def pump(seconds, until=None):
    """Dispatches bus events for up to SECONDS, or until UNTIL() holds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        if until is not None and until():
            # Focus events of one key may come in a burst: take them all.
            pump(0.15)
            return True
        time.sleep(0.02)
    return False


def press(key):
    """Presses KEY; the name of the item that has the focus after it, or
    None when the focus did not move."""
    focused.clear()
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=False, timeout=10)
    if not pump(KEY_WAIT, until=lambda: focused):
        return None
    return focused[-1]


def menu_items(accessible, label, found):
    """Appends to FOUND the menu items below ACCESSIBLE named LABEL that
    have an action."""
    try:
        if accessible.get_role() in ITEM_ROLES and accessible.get_name() == label:
            if accessible.get_n_actions() > 0:
                found.append(accessible)
        count = accessible.get_child_count()
    except GLib.Error:
        return
    for i in range(count):
        try:
            child = accessible.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            menu_items(child, label, found)


def showing(accessible):
    try:
        return accessible.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False


def choose_in_tree(labels, seconds):
    """Activates the items named LABELS one after the other through the
    accessible tree; False when the first is not found within SECONDS."""
    desktop = Atspi.get_desktop(0)
    for depth, label in enumerate(labels):
        found = []
        end = time.monotonic() + (seconds if depth == 0 else KEY_WAIT)
        while not found and time.monotonic() < end:
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None:
                    menu_items(app, label, found)
            if not found:
                pump(0.2)
        if not found:
            return depth > 0 and label
        on_screen = [item for item in found if showing(item)]
        item = (on_screen or found)[0]
        try:
            item.do_action(0)
        except GLib.Error as e:
            return "%s: %s" % (label, e.message)
        pump(0.3)
    return True


def choose_from_keyboard(labels):
    passed = []
    for depth, label in enumerate(labels):
        last = depth == len(labels) - 1
        first = None
        # After Right, a submenu may have put the focus on its first item.
        current = passed[-1] if depth > 0 and passed else None
        for _ in range(MAX_STEPS):
            if current == label:
                break
            current = press("Down")
            if current is None:
                print("menu_choose: the focus did not move after Down", file=sys.stderr)
                return passed
            passed.append(current)
            if first is None:
                first = current
            elif current == first:
                break
        if current != label:
            return passed
        if last:
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=False, timeout=10)
            return None
        entered = press("Right")
        if entered is not None:
            passed.append(entered)
    return passed


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    # Let the listener's registration reach the applications.
    pump(0.3)
    labels = sys.argv[1:]
    chosen = choose_in_tree(labels, seconds=3)
    if chosen is True:
        return 0
    if chosen:
        print("menu_choose: in the accessible tree, no item %r" % chosen, file=sys.stderr)
        return 1
    passed = choose_from_keyboard(labels)
    if passed is None:
        return 0
    print("menu_choose: no item %r; the focus passed %r" % (sys.argv[1:], passed), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
