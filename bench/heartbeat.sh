#!/usr/bin/env bash
# The page's main-thread cost of one heartbeat save of a running timer in the
# real program, with the default document and with 10,000 sessions; see
# bench/heartbeat/measure.mjs. Takes the build folder (uses its automation build).
exec "$(dirname "$0")/support/automation_measure.sh" heartbeat "$@"
