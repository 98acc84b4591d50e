#!/usr/bin/env bash
# A private desktop for one end-to-end test: Xvfb, openbox and a session bus,
# and with "accessibility" as the second argument also the accessibility bus
# that screen readers use (at-spi2-core's bus launcher and its registry).
# Prints `KEY=value` lines (DISPLAY, DBUS_SESSION_BUS_ADDRESS) and `ready`, then
# waits until its standard input closes (the test ended or died) and stops
# everything it started, by process id.
set -euo pipefail

work=$1
with_accessibility=${2:-}
pids=()
# The accessibility bus's own daemon is the launcher's child: the launcher
# ends it when it ends, and clean-up waits for that by its id.
accessibility_daemon=
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        # Only while it is still this shell's child: the id of one that
        # ended early may belong to someone else's process by now.
        if [ "$(ps -o ppid= -p "${pids[i]}" 2>/dev/null | tr -d ' ')" = "$$" ]; then
            kill "${pids[i]}" 2>/dev/null || true
            wait "${pids[i]}" 2>/dev/null || true
        else
            # Said aloud: tests that needed it (a window manager, say) fail
            # in ways that do not point here.
            local status=0
            wait "${pids[i]}" 2>/dev/null || status=$?
            echo "desktop process ${pids[i]} had ended before the tests did (status $status)" >&2
        fi
    done
    if [ -n "$accessibility_daemon" ]; then
        local waited=0
        while kill -0 "$accessibility_daemon" 2>/dev/null && ((waited < 50)); do
            sleep 0.1
            waited=$((waited + 1))
        done
        if kill -0 "$accessibility_daemon" 2>/dev/null; then
            kill "$accessibility_daemon" 2>/dev/null || true
        fi
    fi
}
trap cleanup EXIT
trap 'exit 0' TERM INT

source "$(dirname "$0")/../../support/display.sh"
start_display_and_window_manager "$work"

# As with the display: a folder used again holds the last bus's address.
rm -f "$work/bus" "$work/bus.new"
dbus-daemon --config-file="$(dirname "$0")/../../support/session-bus.conf" --nofork --nopidfile --print-address=4 4>"$work/bus.new" 2>"$work/dbus.log" &
pids+=($!)
deadline=$((SECONDS + 60))
# The address is whole once it ends in the bus's 32-digit id.
until grep -q 'guid=[0-9a-f]\{32\}$' "$work/bus.new" 2>/dev/null; do
    if ((SECONDS > deadline)) || ! kill -0 "${pids[-1]}" 2>/dev/null; then
        echo "the session bus did not start:" >&2
        tail -n 20 "$work/dbus.log" >&2
        exit 1
    fi
    sleep 0.05
done
mv "$work/bus.new" "$work/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

if [ "$with_accessibility" = accessibility ]; then
    # The session bus activates nothing, so both are started here: the
    # launcher, which owns org.a11y.Bus and starts the accessibility bus at
    # once, and the registry on that bus, which screen readers ask first.
    # Their sockets and settings go in a folder of the run, not the real home.
    deadline=$((SECONDS + 60))
    accessibility_home="$work/accessibility"
    mkdir -p -m 700 "$accessibility_home"
    export HOME="$accessibility_home" XDG_RUNTIME_DIR="$accessibility_home" \
        XDG_CACHE_HOME="$accessibility_home" XDG_CONFIG_HOME="$accessibility_home"
    /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$work/at-spi-bus.log" 2>&1 &
    pids+=($!)
    launcher=$!
    accessibility_address=
    until [ -n "$accessibility_address" ]; do
        if ((SECONDS > deadline)) || ! kill -0 "$launcher" 2>/dev/null; then
            echo "the accessibility bus did not start:" >&2
            tail -n 20 "$work/at-spi-bus.log" >&2
            exit 1
        fi
        sleep 0.05
        accessibility_address=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.a11y.Bus.GetAddress 2>/dev/null | sed -n "s/^('\(.*\)',)$/\1/p")
    done
    accessibility_daemon=$(ps -o pid= --ppid "$launcher" | tr -d ' ' | head -n1)
    /usr/libexec/at-spi2-registryd >"$work/at-spi-registry.log" 2>&1 &
    pids+=($!)
    until gdbus call --address "$accessibility_address" --dest org.freedesktop.DBus \
        --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner \
        org.a11y.atspi.Registry 2>/dev/null | grep -q true; do
        if ((SECONDS > deadline)) || ! kill -0 "${pids[-1]}" 2>/dev/null; then
            echo "the accessibility registry did not start:" >&2
            tail -n 20 "$work/at-spi-registry.log" >&2
            exit 1
        fi
        sleep 0.05
    done
fi

echo "DISPLAY=$DISPLAY"
echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
echo ready
# Returns when the test closes the pipe (or exits); the trap then cleans up.
cat >/dev/null || true
