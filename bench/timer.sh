#!/usr/bin/env bash
# CPU of a running pomodoro (focused, minimized, hidden behind the mini
# window, closed to the tray) and the page's cost of a heartbeat save at
# 10,000 sessions; see bench/timer/measure.mjs. Takes the build folder (uses
# its automation build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
binary="$build/automation/quillmet"
[ -x "$binary" ] || binary="$root/build/automation/quillmet"
if [ ! -x "$binary" ]; then
    echo "timer: needs the automation build (make build-e2e); skipped"
    exit 0
fi
node --experimental-websocket --no-warnings "$root/bench/timer/measure.mjs" "$binary" 2>/dev/null
