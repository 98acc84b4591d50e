#!/usr/bin/python3
"""What a screen reader finds in one window of a program: walks the window's
accessibility tree over the AT-SPI bus and prints it as JSON on one line.

    accessible_texts.py PROGRAM TITLE_PATTERN

PROGRAM is the application's accessible name (its program name) and
TITLE_PATTERN a regular expression that the whole title of one of its
top-level windows matches (a title can change: a running timer shows
its clock there). The answer is
{"found": true, "nodes": [...]}, each node {"depth", "role", "name",
"description", "text", "showing", "focused", "modal"}, in tree order, or {"found": false, "windows": [...]}
with the titles the program does have, so that a caller asks again while a
window is still coming up. The bus is the one at-spi-bus-launcher announces
on the session bus, as for any screen reader.
"""
import json
import re
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# A page rebuilt while it is walked leaves objects that no longer answer; a
# tree this much deeper than any window's is a loop.
DEEPEST = 200


def text_of(accessible):
    """The object's text, or None when it has no text interface."""
    if "Text" not in accessible.get_interfaces():
        return None
    count = Atspi.Text.get_character_count(accessible)
    return Atspi.Text.get_text(accessible, 0, count)


def walk(accessible, depth, nodes):
    if depth > DEEPEST:
        raise RuntimeError("the accessibility tree is deeper than any window's")
    try:
        states = accessible.get_state_set()
        nodes.append(
            {
                "depth": depth,
                "role": accessible.get_role_name(),
                "name": accessible.get_name() or "",
                "description": accessible.get_description() or "",
                "text": text_of(accessible),
                "showing": states.contains(Atspi.StateType.SHOWING),
                "focused": states.contains(Atspi.StateType.FOCUSED),
                "modal": states.contains(Atspi.StateType.MODAL),
            }
        )
        children = [
            accessible.get_child_at_index(index)
            for index in range(accessible.get_child_count())
        ]
    except GLib.Error:
        # Gone between two calls: whatever it held is gone with it.
        return
    for child in children:
        if child is not None:
            walk(child, depth + 1, nodes)


def windows_of(program):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_name() != program:
            continue
        for window_index in range(application.get_child_count()):
            window = application.get_child_at_index(window_index)
            if window is not None:
                yield window


def main():
    program, title = sys.argv[1], re.compile(sys.argv[2])
    Atspi.init()
    titles = []
    for window in windows_of(program):
        name = window.get_name() or ""
        titles.append(name)
        if title.fullmatch(name):
            nodes = []
            walk(window, 0, nodes)
            print(json.dumps({"found": True, "nodes": nodes}, ensure_ascii=False))
            return
    print(json.dumps({"found": False, "windows": titles}, ensure_ascii=False))


if __name__ == "__main__":
    main()
