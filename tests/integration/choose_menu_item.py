#!/usr/bin/python3
"""Chooses a menu item by its label, through the accessibility bus.

    choose_menu_item.py APPLICATION LABEL [SECONDS]

Looks, for up to SECONDS (default 20), through the open menus of the
application whose accessible name is APPLICATION for a showing menu item
named exactly LABEL, and activates it. Exit status 0 when it was activated,
1 when no such item showed in time (the labels of the items that did show
are printed on standard error).
"""

import sys
import time

import pyatspi

MENU_ROLES = {pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM}


def showing_items(node, depth=0):
    """The showing menu items below node."""
    if node is None or depth > 40:
        return
    try:
        if node.getRole() in MENU_ROLES and node.getState().contains(pyatspi.STATE_SHOWING):
            yield node
        for i in range(node.childCount):
            yield from showing_items(node.getChildAtIndex(i), depth + 1)
    except Exception:  # an item that went away while it was read
        return


def main():
    application, label = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 20)
    seen = set()
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != application:
                continue
            for item in showing_items(app):
                seen.add(item.name)
                if item.name == label:
                    item.queryAction().doAction(0)
                    return 0
        time.sleep(0.2)
    print("no showing menu item %r in %r; showing: %r" % (label, application, sorted(seen)), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
