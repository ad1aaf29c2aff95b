#!/usr/bin/python3
# What a screen reader sees of the program over AT-SPI: prints the names of its push buttons as
# one JSON line, then the actions of the button named by the first argument, and does its first.
import json
import sys
import time

import pyatspi


def programs():
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None and (app.name or '').lower() == 'orvinta']


def buttons_of(node, found, depth=0):
    if depth > 15:
        return
    for child in node:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name:
            found.setdefault(child.name, child)
        buttons_of(child, found, depth + 1)


wanted = sys.argv[1]
found = {}
deadline = time.time() + 60
while time.time() < deadline:
    found = {}
    try:
        for app in programs():
            buttons_of(app, found)
    except Exception:  # the tree changes while it is read
        pass
    if wanted in found:
        break
    time.sleep(0.3)
print(json.dumps(sorted(found), ensure_ascii=False), flush=True)
if wanted not in found:
    sys.exit(1)
action = found[wanted].queryAction()
names = [action.getName(i) for i in range(action.nActions)]
print(json.dumps(names), flush=True)
sys.exit(0 if names and action.doAction(0) else 2)
