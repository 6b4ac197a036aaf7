#!/usr/bin/python3
"""Prints the accessible tree of the running quorvel-client as a screen reader
sees it through AT-SPI: role, name, description, the label it is labelled by,
focus. Run it beside a client started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
on the same session bus (see scripts/check-accessibility.sh).

  accessible-tree.py [--app NAME] [STEP]...

Steps run in order; without any, the tree is printed once:
  tree                 print the tree of what is showing
  press:ROLE:NAME      do the first action of the first node of that role and
                       name (shown or not: a menu item in a closed menu too)
  wait:SECONDS         let the client work
A focusable control without a name is marked [no name]; so are hidden
nodes that still claim to be showing."""
import sys
import time

import pyatspi


def labels_of(node):
    names = []
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                for index in range(relation.getNTargets()):
                    names.append(relation.getTarget(index).name)
    except Exception:
        pass
    return names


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
        for label in labels_of(node):
            line += f' <labelled by "{label}">'
        if states.contains(pyatspi.STATE_FOCUSED):
            line += ' [focused]'
        if states.contains(pyatspi.STATE_FOCUSABLE) and not name and role != 'table cell':
            line += ' [no name]'
        print(line, file=out)
        for index in range(node.childCount):
            dump(node.getChildAtIndex(index), depth + 1, out)


def find(node, role, name):
    try:
        if node.getRoleName() == role and node.name == name:
            return node
        table = node.getRoleName() == 'table'
        count = node.childCount
    except Exception:
        return None
    for index in range(count):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        # Of a table only its titles: the cells are many and never looked for.
        if table and child.getRoleName() != 'table column header':
            break
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def press(application, role, name):
    for _ in range(25):
        node = find(application, role, name)
        if node is not None:
            node.queryAction().doAction(0)
            return True
        time.sleep(0.2)
    print(f'no {role} "{name}" to press', file=sys.stderr)
    return False


def main():
    args = sys.argv[1:]
    wanted = 'quorvel-client'
    if len(args) >= 2 and args[0] == '--app':
        wanted, args = args[1], args[2:]
    elif args and ':' not in args[0] and args[0] != 'tree':
        wanted, args = args[0], args[1:]  # the older form: the name alone
    steps = args or ['tree']
    application = None
    for _ in range(50):
        for candidate in pyatspi.Registry.getDesktop(0):
            if candidate is not None and candidate.name == wanted:
                application = candidate
        if application is not None:
            break
        time.sleep(0.2)
    if application is None:
        print(f'no application named {wanted} on the accessibility bus', file=sys.stderr)
        return 1
    status = 0
    for step in steps:
        kind, _, rest = step.partition(':')
        if kind == 'tree':
            print('---')
            dump(application)
        elif kind == 'wait':
            time.sleep(float(rest))
        elif kind == 'press':
            role, _, name = rest.partition(':')
            if not press(application, role, name):
                status = 1
        else:
            print(f'unknown step {step}', file=sys.stderr)
            return 2
    sys.stdout.flush()
    return status


if __name__ == '__main__':
    sys.exit(main())
