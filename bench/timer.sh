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
exec "$(dirname "$0")/support/automation_measure.sh" timer "$@"
