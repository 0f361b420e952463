#!/usr/bin/python3
# Presses a push button of a running application through the accessibility bus, as assistive
# tools do: atspi-press.py APPLICATION BUTTON-NAME. Exit 0 once pressed, 1 when it was not found
# within 20 seconds. Run it with the system's python3 (pyatspi comes as a Debian package).
import sys
import time

import pyatspi


def find(node, name):
    try:
        if node.name == name and node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), name)
            if found:
                return found
    except Exception:  # an object that went away while it was walked
        pass
    return None


def main():
    application, name = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != application:
                continue
            button = find(app, name)
            if button:
                button.queryAction().doAction(0)
                return 0
        time.sleep(0.2)
    print(f"atspi-press: no button {name!r} in {application!r}", file=sys.stderr)
    return 1


sys.exit(main())
