#!/usr/bin/python3
"""A desktop's notification server as far as a program that notifies sees it:
it owns org.freedesktop.Notifications on the session bus, answers Notify with
a new id and prints each notification as one JSON line
({"app": ..., "summary": ..., "body": ..., "hints": [...]}). Prints "ready"
once the name is owned; ends on SIGTERM or when its input closes."""
import json
import signal
import sys

from gi.repository import Gio, GLib

INTERFACE = """<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>"""


def main():
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    counter = [0]

    def on_call(_connection, _sender, _path, _interface, method, parameters, invocation):
        if method == "Notify":
            app, _replaces, _icon, summary, body, _actions, hints, _timeout = parameters.unpack()
            counter[0] += 1
            print(json.dumps({"app": app, "summary": summary, "body": body,
                              "hints": sorted(hints.keys())}), flush=True)
            invocation.return_value(GLib.Variant("(u)", (counter[0],)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test-peer", "quillmet", "1", "1.2")))
        else:
            invocation.return_value(None)

    connection.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call,
                               None, None)

    def on_acquired(*_args):
        print("ready", flush=True)

    def on_lost(*_args):
        print("name not acquired", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(
        connection, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE, on_acquired,
        on_lost)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.HUP | GLib.IOCondition.IN, lambda *_: (loop.quit(), False)[1])
    loop.run()


if __name__ == "__main__":
    main()
