#!/usr/bin/env bash
# A private desktop for one end-to-end test: Xvfb, openbox and a session bus.
# Prints `KEY=value` lines (DISPLAY, DBUS_SESSION_BUS_ADDRESS) and `ready`, then
# waits until its standard input closes (the test ended or died) and stops
# everything it started, by process id.
set -euo pipefail

work=$1
pids=()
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

echo "DISPLAY=$DISPLAY"
echo "DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")"
echo ready
# Returns when the test closes the pipe (or exits); the trap then cleans up.
cat >/dev/null || true
