#!/usr/bin/python3
"""A screen reader's view of a running program, through pyatspi (the
desktop's AT-SPI2 client library), for the accessibility journey.

Each command finds the application by its name on the accessibility bus
and works only through AT-SPI2 (no pointer, no synthetic keys):

  absent SECONDS                    exit 0 when the application is not on
                                    the bus within SECONDS seconds
  tree                              prints every showing node
  has NAME                          exit 0 when a showing node is named NAME
  action ROLE NAME                  does action 0 of the showing node
  select ROLE NAME CHILD            chooses the child named CHILD through
                                    the Selection of the node
  text ROLE NAME TEXT               sets the text through EditableText
  value ROLE NAME NUMBER            sets the value through Value
  extents ROLE NAME                 prints x y width height (screen)
  cell NAME                         prints the description of the key
                                    picture's cell NAME
  listen SECONDS EVENT...           prints the events heard (type, source
                                    role and name, detail1, any data) for
                                    SECONDS seconds; "ready" first

ROLE is pyatspi's role name ("push button", "page tab", "list item"…), or
"*" for any.  The exit code is 0 on success, 1 when a node is missing, 2
when AT-SPI2 refused.
"""
import sys
import time

import pyatspi
from gi.repository import GLib


def application(name, wait=10.0):
    end = time.monotonic() + wait
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    return None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, depth=0):
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        yield from walk(child, depth + 1)


def find(app, role, name, wait=10.0):
    end = time.monotonic() + wait
    while True:
        for node, _ in walk(app):
            if node.name == name and (role == "*" or node.getRoleName() == role) and showing(node):
                return node
        if time.monotonic() >= end:
            return None
        time.sleep(0.1)


def main(argv):
    app_name, command, arguments = argv[1], argv[2], argv[3:]
    if command == "absent":
        # The application stays off the bus for the given seconds.
        return 0 if application(app_name, float(arguments[0])) is None else 1
    app = application(app_name)
    if app is None:
        print("no application named %r on the accessibility bus" % app_name)
        return 1
    if command == "tree":
        for node, depth in walk(app):
            states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
            print("%s%s %r %s" % ("  " * depth, node.getRoleName(), node.name, ",".join(states)))
        return 0
    if command == "has":
        return 0 if find(app, "*", arguments[0]) is not None else 1
    if command == "cell":
        node = find(app, "table cell", arguments[0])
        if node is None:
            return 1
        print(node.name, "|", node.description)
        return 0
    if command == "listen":
        return listen(app, float(arguments[0]), arguments[1:])
    node = find(app, arguments[0], arguments[1])
    if node is None:
        print("no showing %s named %r" % (arguments[0], arguments[1]))
        return 1
    if command == "action":
        return 0 if node.queryAction().doAction(0) else 2
    if command == "select":
        for index in range(node.childCount):
            if node.getChildAtIndex(index).name == arguments[2]:
                return 0 if node.querySelection().selectChild(index) else 2
        print("%r has no child named %r" % (arguments[1], arguments[2]))
        return 1
    if command == "text":
        return 0 if node.queryEditableText().setTextContents(arguments[2]) else 2
    if command == "value":
        node.queryValue().currentValue = float(arguments[2])
        return 0
    if command == "extents":
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height)
        return 0
    print("unknown command %r" % command)
    return 2


def listen(app, seconds, kinds):
    def heard(event):
        try:
            if event.host_application is None or event.host_application.name != app.name:
                return
        except Exception:
            return
        source = event.source
        role = source.getRoleName() if source is not None else ""
        name = source.name if source is not None else ""
        print("%s|%s|%s|%s|%s" % (event.type, role, name, event.detail1, event.any_data), flush=True)

    for kind in kinds:
        pyatspi.Registry.registerEventListener(heard, kind)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    # The caller acts once the listeners are registered with the registry.
    GLib.timeout_add(300, lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
