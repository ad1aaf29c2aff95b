#!/usr/bin/python3
# What a screen reader finds of the program over AT-SPI, for the grid's test: "menu NAME" prints
# the screen rectangle of the menu bar's menu of that name; "page HEADING" waits for a web document
# with a heading starting with that text and prints its rectangle and its links in order, each its
# accessible name and screen rectangle, as one JSON line; "status WORDS" prints the text and the
# description of the status bar's cell that holds the words.
import json
import sys
import time

import pyatspi


def programs():
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None and (app.name or '').lower() == 'orvinta']


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [e.x, e.y, e.width, e.height]


def text_of(node):
    try:
        return node.queryText().getText(0, -1).replace('\ufffc', '').strip()
    except NotImplementedError:
        return ''


def walk(node, visit, depth=0):
    if depth > 60:
        return
    for child in node:
        if child is not None and visit(child):
            walk(child, visit, depth + 1)


def menu(name):
    found = []

    def visit(node):
        role = node.getRole()
        if role == pyatspi.ROLE_DOCUMENT_WEB:
            return False
        if role in (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM) and node.name == name \
                and node.parent is not None and node.parent.getRole() == pyatspi.ROLE_MENU_BAR:
            found.append(extents(node))
        return not found

    for app in programs():
        walk(app, visit)
    return found[0] if found else None


def page(heading):
    documents = []

    def visit(node):
        if node.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
            documents.append(node)
            return False
        return True

    for app in programs():
        walk(app, visit)
    for document in documents:
        headings, links = [], []

        def read(node):
            role = node.getRole()
            if role == pyatspi.ROLE_HEADING:
                headings.append(text_of(node))
            elif role == pyatspi.ROLE_LINK:
                links.append([node.name or text_of(node)] + extents(node))
                return False
            return True

        walk(document, read)
        if any(h.startswith(heading) for h in headings):
            return {'document': extents(document), 'links': links}
    return None


def status(words):
    """The status bar's cell whose text or description holds the words, outside any page."""
    found = []

    def visit(node):
        if node.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
            return False
        text, description = text_of(node), node.description or ''
        if words in text or words in description:
            found.append({'text': text, 'description': description})
        return not found

    for app in programs():
        walk(app, visit)
    return found[0] if found else None


what, name = sys.argv[1], sys.argv[2]
deadline = time.time() + 60
while time.time() < deadline:
    try:
        found = menu(name) if what == 'menu' else status(name) if what == 'status' else page(name)
    except Exception:  # the tree changes while it is read
        found = None
    if found:
        print(json.dumps(found, ensure_ascii=False), flush=True)
        sys.exit(0)
    time.sleep(0.3)
print(json.dumps(None), flush=True)
sys.exit(1)
