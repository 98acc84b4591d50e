#!/usr/bin/env bash
# Start-up time and idle memory of two builds of the program users run, set
# against each other in one run: before and after a change; see
# bench/startup/compare.mjs.
#   startup-compare.sh <before: a quillmet binary> <after: a quillmet binary>
# QUILLMET_BENCH_RUNS (10) and QUILLMET_BENCH_SIZES (25000,100000) set how
# many starts and which histories; QUILLMET_BENCH_FLOOR names the floor
# program that both are set against (the build's startup_floor by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# bench/run.sh hands every benchmark one build folder: this one needs two
# programs, so there it says why it does nothing.
if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -f "$1" ] || [ ! -x "$2" ] || [ ! -f "$2" ]; then
    echo "startup-compare: needs two programs, before and after (startup-compare.sh <before> <after>); skipped"
    exit 0
fi
before=$(realpath "$1")
after=$(realpath "$2")
floor=${QUILLMET_BENCH_FLOOR:-$root/build/startup_floor}
[ -x "$floor" ] || floor=
"$root/tests/support/with-desktop.sh" \
    node --experimental-websocket --no-warnings "$root/bench/startup/compare.mjs" \
    "$before" "$after" ${floor:+"$floor"} 2>"${QUILLMET_BENCH_LOG:-/dev/null}"
