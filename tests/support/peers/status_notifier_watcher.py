#!/usr/bin/python3
"""A panel's StatusNotifierWatcher as far as a tray item sees it: it owns the
watcher's name on the session bus and accepts every registration. Prints
"ready" once the name is owned and "registered <item>" for each item; ends
on SIGTERM or when its input closes."""
import signal
import sys

from gi.repository import Gio, GLib

INTERFACE = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  </interface>
</node>"""


def main():
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def on_call(_connection, _sender, _path, _interface, _method, parameters, invocation):
        invocation.return_value(None)
        print("registered", parameters.unpack()[0], flush=True)

    def on_property(*_args):
        return GLib.Variant("b", True)

    connection.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_property, None)

    def on_acquired(*_args):
        print("ready", flush=True)

    def on_lost(*_args):
        print("name not acquired", file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(
        connection, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE, on_acquired, on_lost
    )
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.HUP | GLib.IOCondition.IN, lambda *_: (loop.quit(), False)[1])
    loop.run()


if __name__ == "__main__":
    main()
