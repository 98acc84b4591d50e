#!/usr/bin/python3
"""What a screen reader hears from a program: listens on the AT-SPI bus for
the named event types and prints each event of the program's windows as one
line of JSON, until it is ended.

    accessible_events.py PROGRAM EVENT_TYPE...

Each line is {"type", "role", "name", "detail1", "text"}: the event's type
("object:state-changed:focused"), the role and name of the object it
concerns, its first detail (1 for a state set, 0 for one cleared) and the
text it carries (a child added to a live region brings its own). A first
line {"listening": true} says that the listeners are registered.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def text_of(accessible):
    try:
        if accessible is None or "Text" not in accessible.get_interfaces():
            return None
        count = Atspi.Text.get_character_count(accessible)
        return Atspi.Text.get_text(accessible, 0, count)
    except GLib.Error:
        return None


def main():
    program, types = sys.argv[1], sys.argv[2:]

    def on_event(event):
        try:
            source = event.source
            application = source.get_application()
            if application is None or application.get_name() != program:
                return
            carried = event.any_data if isinstance(event.any_data, Atspi.Accessible) else None
            line = {
                "type": event.type,
                "role": source.get_role_name(),
                "name": source.get_name() or "",
                "detail1": event.detail1,
                "text": text_of(carried) or text_of(source),
            }
        except GLib.Error:
            # The object was gone before it could be asked.
            return
        print(json.dumps(line, ensure_ascii=False), flush=True)

    listener = Atspi.EventListener.new(on_event)
    for event_type in types:
        listener.register(event_type)
    print(json.dumps({"listening": True}), flush=True)
    Atspi.event_main()


if __name__ == "__main__":
    main()
