#!/usr/bin/python3
"""Prints the accessibility tree of one application as a screen reader sees it.

Usage: atspi_tree.py APPLICATION-NAME [--press ROLE NAME | --attributes ROLE NAME TEXT]

One line per object, tab-separated: depth, role, name, "showing" or "-", the text it
holds when it has a text interface (new lines as \\n, tabs as \\t), and its states (comma-separated,
e.g. "enabled,focusable,sensitive"). Exit code 2 when the application is not on the bus.

With --press, the first showing object of that role and name is first printed as above,
then its first action is run, as a screen reader's "activate" does; exit code 3 when no
such object is showing, 4 when it offers no action.

With --attributes, the text attributes of the run at the first TEXT in that object's text
are printed, one "name=value" a line (exit code 3 as above, 5 when TEXT is not there).
"""
import sys

import pyatspi


def text_of(obj):
    try:
        t = obj.queryText()
    except NotImplementedError:
        return ""
    return t.getText(0, -1).replace("\n", "\\n").replace("\t", "\\t")


def states_of(obj):
    states = obj.getState()
    names = [pyatspi.stateToString(s) for s in states.getStates()]
    return ",".join(sorted(names))


def line(obj, depth):
    states = obj.getState()
    showing = "showing" if states.contains(pyatspi.STATE_SHOWING) else "-"
    return "\t".join(
        [str(depth), obj.getRoleName(), obj.name or "", showing, text_of(obj), states_of(obj)])


def walk(obj, depth, out, visit=None):
    out.append(line(obj, depth))
    if visit is not None and visit(obj):
        return True
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None and walk(child, depth + 1, out, visit):
            return True
    return False


def find(app, role, name):
    found = []

    def visit(obj):
        if (obj.getRoleName() == role and obj.name == name
                and obj.getState().contains(pyatspi.STATE_SHOWING)):
            found.append(obj)
            return True
        return False

    walk(app, 0, [], visit)
    return found[0] if found else None


def press(app, role, name):
    obj = find(app, role, name)
    if obj is None:
        return 3
    print(line(obj, 0))
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return 4
    if action.nActions < 1:
        return 4
    action.doAction(0)
    return 0


def attributes(app, role, name, wanted):
    obj = find(app, role, name)
    if obj is None:
        return 3
    text = obj.queryText()
    offset = text.getText(0, -1).find(wanted)
    if offset < 0:
        return 5
    attrs, start, end = text.getAttributeRun(offset, False)  # "name:value" strings
    for attr in sorted(attrs):
        print(attr.replace(":", "=", 1))
    return 0


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == wanted:
            if len(sys.argv) == 5 and sys.argv[2] == "--press":
                return press(app, sys.argv[3], sys.argv[4])
            if len(sys.argv) == 6 and sys.argv[2] == "--attributes":
                return attributes(app, sys.argv[3], sys.argv[4], sys.argv[5])
            out = []
            walk(app, 0, out)
            print("\n".join(out))
            return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
