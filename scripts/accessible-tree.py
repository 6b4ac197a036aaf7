#!/usr/bin/python3
"""Prints the accessible tree of the running quorvel-client as a screen reader
sees it through AT-SPI: role, name, description, focus. Run it beside a
client started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session
bus (see scripts/check-accessibility.sh)."""
import sys
import time

import pyatspi


def dump(node, depth=0, out=sys.stdout):
    try:
        role = node.getRoleName()
        name = node.name
        description = node.description
        states = node.getState()
    except Exception:  # a node that went away while being read
        return
    if states.contains(pyatspi.STATE_SHOWING) or depth < 2:
        line = '  ' * depth + f'{role} "{name}"'
        if description:
            line += f' ({description})'
        if states.contains(pyatspi.STATE_FOCUSED):
            line += ' [focused]'
        print(line, file=out)
        for index in range(node.childCount):
            dump(node.getChildAtIndex(index), depth + 1, out)


def main():
    wanted = sys.argv[1] if len(sys.argv) > 1 else 'quorvel-client'
    for _ in range(50):
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == wanted:
                dump(application)
                return 0
        time.sleep(0.2)
    print(f'no application named {wanted} on the accessibility bus', file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
