#!/usr/bin/env bash
# CPU of a running pomodoro (focused, minimized, hidden behind the mini
# window, closed to the tray) and the page's cost of a heartbeat save at
# 10,000 sessions; see bench/timer/measure.mjs. Takes the build folder (uses
# its automation build).
#   timer.sh <build folder> [<baseline: build folder or automation binary>]
# With a baseline: the focused timer side by side with the baseline and the
# floor page, in interleaved rounds at 0 and 100,000 sessions
# (QUILLMET_BENCH_SIZES, QUILLMET_BENCH_ROUNDS, QUILLMET_BENCH_SECONDS).
set -euo pipefail
if [ -z "${2:-}" ]; then
    exec "$(dirname "$0")/support/automation_measure.sh" timer "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
binary="$(realpath "$1")/automation/quillmet"
baseline=$(realpath "$2")
[ -d "$baseline" ] && baseline="$baseline/automation/quillmet"
for program in "$binary" "$baseline"; do
    if [ ! -x "$program" ]; then
        echo "timer: no automation build at $program" >&2
        exit 1
    fi
done
node --experimental-websocket --no-warnings "$root/bench/timer/measure.mjs" "$binary" "$baseline" 2>/dev/null
