#!/usr/bin/env bash
# CPU of a running pomodoro (focused, minimized, hidden behind the mini
# window, closed to the tray) and the page's cost of a heartbeat save at
# 10,000 sessions; see bench/timer/measure.mjs. Takes the build folder (uses
# its automation build).
exec "$(dirname "$0")/support/automation_measure.sh" timer "$@"
