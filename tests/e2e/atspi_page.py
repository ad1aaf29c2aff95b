#!/usr/bin/python3
# What a screen reader reads of the page shown by the program over AT-SPI: waits for a web
# document with a heading of the first argument's text, prints what it holds as one JSON line,
# then follows the link named by the second argument, if any, through its action.
import json
import sys
import time

import pyatspi

OBJECT = '\ufffc'  # stands in a text for each embedded object (a link, a field)


def programs():
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None and (app.name or '').lower() == 'orvinta']


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return ''
    return text.getText(0, -1).replace(OBJECT, '').strip()


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def documents(node, path, found, depth=0):
    if depth > 40:
        return
    for child in node:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
            found.append((child, path + [child]))
        else:
            documents(child, path + [child], found, depth + 1)


def contents(node, into, depth=0):
    if depth > 60:
        return
    for child in node:
        if child is None:
            continue
        role = child.getRole()
        if role == pyatspi.ROLE_HEADING:
            into['headings'].append(text_of(child))
        elif role == pyatspi.ROLE_PARAGRAPH:
            into['paragraphs'].append(text_of(child))
        elif role == pyatspi.ROLE_LINK:
            into['links'][child.name or text_of(child)] = actions_of(child)
            into['nodes'][child.name or text_of(child)] = child
        elif role in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX):
            into['fields'].append([child.getRoleName(), child.name or text_of(child)])
        contents(child, into, depth + 1)


def read(wanted):
    for app in programs():
        found = []
        documents(app, [app], found)
        for document, path in found:
            page = {'headings': [], 'paragraphs': [], 'links': {}, 'fields': [], 'nodes': {}}
            contents(document, page)
            if wanted in page['headings']:
                window = path[1]
                page['document'] = document.name
                # From the application down: how a reader reaches the page.
                page['path'] = [node.getRoleName() for node in path]
                page['window'] = window.name
                page['windowIndex'] = window.getIndexInParent()
                page['windowAt'] = [i for i, child in enumerate(app) if child == window]
                return page
    return None


wanted = sys.argv[1]
page = None
deadline = time.time() + 60
while time.time() < deadline:
    try:
        page = read(wanted)
    except Exception:  # the tree changes while it is read
        page = None
    if page:
        break
    time.sleep(0.3)
if not page:
    print(json.dumps(None), flush=True)
    sys.exit(1)
nodes = page.pop('nodes')
print(json.dumps(page, ensure_ascii=False), flush=True)
if len(sys.argv) > 2:
    link = nodes.get(sys.argv[2])
    names = actions_of(link) if link else []
    follow = [i for i, name in enumerate(names) if name in ('jump', 'click')]
    if not follow:
        sys.exit(2)
    print(json.dumps(names[follow[0]]), flush=True)
    sys.exit(0 if link.queryAction().doAction(follow[0]) else 3)
