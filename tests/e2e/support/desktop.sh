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
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 0' TERM INT

source "$(dirname "$0")/../../support/display.sh"
start_display_and_window_manager "$work"

dbus-daemon --config-file="$(dirname "$0")/../../support/session-bus.conf" --nofork --nopidfile --print-address=4 4>"$work/bus" 2>"$work/dbus.log" &
pids+=($!)
for _ in $(seq 200); do
    [ -s "$work/bus" ] && break
    sleep 0.05
done

echo "DISPLAY=$DISPLAY"
echo "DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")"
echo ready
# Returns when the test closes the pipe (or exits); the trap then cleans up.
cat >/dev/null || true
