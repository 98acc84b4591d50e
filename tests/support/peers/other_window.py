#!/usr/bin/python3
"""Another program's window for the tests of which window comes to the front:
a GTK window with a text field, titled by the first argument. Prints
"ready <window id>" once mapped and "key <name>" for each key pressed in
it, so a test knows the user's input reached it (GTK then stamps the window
with the input's time, as every program does). Ends on SIGTERM."""
import signal
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401


def main():
    window = Gtk.Window(title=sys.argv[1] if len(sys.argv) > 1 else "Otro programa")
    window.set_default_size(900, 700)
    window.move(0, 0)
    field = Gtk.Entry()
    window.add(field)

    def on_mapped(*_args):
        print("ready", hex(window.get_window().get_xid()), flush=True)
        return False

    window.connect("map-event", on_mapped)
    def on_key(_widget, event):
        print("key", Gdk.keyval_name(event.keyval), flush=True)
        return False

    window.connect("key-press-event", on_key)
    window.connect("destroy", Gtk.main_quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
