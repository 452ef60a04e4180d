#!/usr/bin/python3
"""Prints the accessibility tree of one application as a screen reader sees it.

Usage: atspi_tree.py APPLICATION-NAME

One line per object, tab-separated: depth, role, name, "showing" or "-", and the text
it holds when it has a text interface (new lines as \\n). Exit code 2 when the
application is not on the bus.
"""
import sys

import pyatspi


def text_of(obj):
    try:
        t = obj.queryText()
    except NotImplementedError:
        return ""
    return t.getText(0, -1).replace("\n", "\\n")


def walk(obj, depth, out):
    states = obj.getState()
    showing = "showing" if states.contains(pyatspi.STATE_SHOWING) else "-"
    out.append("\t".join([str(depth), obj.getRoleName(), obj.name or "", showing, text_of(obj)]))
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == wanted:
            out = []
            walk(app, 0, out)
            print("\n".join(out))
            return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
