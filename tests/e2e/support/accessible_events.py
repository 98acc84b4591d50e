#!/usr/bin/python3
"""What a screen reader is told while it listens: the AT-SPI events one
program raises, printed as they come, one JSON object a line.

    accessible_events.py PROGRAM

A screen reader hears a change only through an event: a node added to a
live region, a text inserted, a name or a state changed. Objects that
change without one are not read again (and a client's cached name or
state of them stays the old one). Each line is
{"type", "window", "role", "name", "description", "text", "chosen", "detail1",
"any"}: the event's type, the title of the window it comes from, the role,
name, description and text of its source, the entry a drop-down list's
source shows as chosen (what a screen reader reads with its name), and the
event's own details (`any` is the added child's text,
or the inserted text, or the new name). The first line is
{"listening": true}, printed once every listener is registered, so that a
caller acts only from then on. It runs until its standard input closes.
"""
import json
import sys
import threading

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# A page rebuilt while it is read leaves objects that no longer answer; a
# chain of parents this long is a loop.
DEEPEST = 200

EVENTS = [
    "object:children-changed",
    "object:text-changed:insert",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:state-changed:pressed",
    "object:state-changed:checked",
    "object:state-changed:expanded",
    "object:announcement",
    "object:state-changed:focused",
    # Where a table or list moves its cursor without moving the focus (the
    # toolkit's popups, a page's active descendant).
    "object:active-descendant-changed",
    "object:state-changed:selected",
    # What a screen reader presents of a notification: its appearance. Only
    # notifications' are printed; every other object's come by the hundred.
    "object:state-changed:showing",
]


def safely(read, fallback=""):
    try:
        return read()
    except GLib.Error:
        return fallback


def text_of(accessible):
    if accessible is None or "Text" not in safely(accessible.get_interfaces, []):
        return ""
    count = safely(lambda: Atspi.Text.get_character_count(accessible), 0)
    return safely(lambda: Atspi.Text.get_text(accessible, 0, count))


def whole_text(accessible, depth=0):
    """An object's text with its children's in place of U+FFFC, as a
    screen reader reads an added node."""
    own = text_of(accessible)
    if depth > 20 or "\ufffc" not in own:
        return own
    parts = own.split("\ufffc")
    children = [
        safely(lambda index=index: accessible.get_child_at_index(index), None)
        for index in range(safely(accessible.get_child_count, 0))
    ]
    texts = [whole_text(child, depth + 1) if child else "" for child in children]
    joined = parts[0]
    for index, part in enumerate(parts[1:]):
        joined += (texts[index] if index < len(texts) else "") + part
    return joined


def chosen_of(accessible):
    """The entry a drop-down list shows: the selected one of its list."""
    if safely(accessible.get_role_name) != "combo box":
        return ""
    for index in range(safely(accessible.get_child_count, 0)):
        child = safely(lambda: accessible.get_child_at_index(index), None)
        if child is None or "Selection" not in safely(child.get_interfaces, []):
            continue
        count = safely(lambda: Atspi.Selection.get_n_selected_children(child), 0)
        chosen = [
            safely(lambda at=at: Atspi.Selection.get_selected_child(child, at).get_name())
            for at in range(count)
        ]
        return ", ".join(chosen)
    return ""


def window_of(accessible):
    """The title of the top-level window that holds the object."""
    for _ in range(DEEPEST):
        parent = safely(accessible.get_parent, None)
        if parent is None:
            return ""
        if safely(parent.get_role_name) == "application":
            return safely(accessible.get_name)
        accessible = parent
    return ""


def detail_of(event):
    value = event.any_data
    if isinstance(value, Atspi.Accessible):
        return whole_text(value) or safely(value.get_name)
    if isinstance(value, str):
        return value
    return ""


def main():
    program = sys.argv[1]
    Atspi.init()

    def heard(event):
        source = event.source
        application = safely(lambda: source.get_application(), None)
        if application is None or safely(application.get_name) != program:
            return
        role = safely(source.get_role_name)
        if event.type.startswith("object:state-changed:showing") and role != "notification":
            return
        line = {
            "type": event.type,
            "window": window_of(source),
            "role": role,
            "name": safely(source.get_name),
            "description": safely(source.get_description),
            "text": whole_text(source),
            "chosen": chosen_of(source),
            "detail1": event.detail1,
            "any": detail_of(event),
        }
        print(json.dumps(line, ensure_ascii=False), flush=True)

    listener = Atspi.EventListener.new(heard)
    for kind in EVENTS:
        listener.register(kind)
    print(json.dumps({"listening": True}), flush=True)

    # The caller ends the listener by closing its input.
    def wait_for_input_end():
        sys.stdin.read()
        GLib.idle_add(Atspi.event_quit)

    threading.Thread(target=wait_for_input_end, daemon=True).start()
    Atspi.event_main()


if __name__ == "__main__":
    main()
