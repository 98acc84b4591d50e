#!/usr/bin/env bash
# The views that read the whole history (statistics, calendar week, tasks,
# the timer's daily goal) timed in the running program with the default
# document and with 100,000 sessions; see bench/views/measure.mjs. Takes the
# build folder (uses its automation build).
exec "$(dirname "$0")/support/automation_measure.sh" views "$@"
