#!/usr/bin/env bash
# What one change of the history costs in the running program at 0, 2,000,
# 25,000 and 100,000 sessions: a phase's end, a session added and a note
# edited through the page's own buttons and forms (the phase's end drawn, the
# form's answer, the host's and the page's longest main-thread stall, the
# bytes written, the data file's replacement against the write floor of its
# size), and the host's memory against the data file; then whether the
# targets of a change that costs what changed are met. See
# bench/changes/measure.mjs for how each figure is taken.
#   changes.sh <build folder> [<baseline: build folder or automation binary>]
# (the build folder's automation build; with a baseline both are measured in
# one run, the baseline first at each size, as "before" and "after"). Under
# the private test desktop of the end-to-end tests; run.sh runs it with the
# rest. A run at 100,000 sessions takes minutes per build (the old program
# froze 16-21 s at each phase's end): run it with nohup and look at its log.
#   QUILLMET_BENCH_SIZES=0,2000,25000,100000  QUILLMET_BENCH_ROUNDS=3
#   QUILLMET_BENCH_PHASE_SECONDS=15  QUILLMET_BENCH_WINDOW_SECONDS=180
#   QUILLMET_BENCH_ORDER=phase,add,edit (the changes of a round)
#   QUILLMET_BENCH_LOG=<file>: where its progress and errors go (default none)
set -euo pipefail
exec "$(dirname "$0")/support/automation_measure.sh" changes "$@"
