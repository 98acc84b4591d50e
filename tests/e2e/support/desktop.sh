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

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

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
