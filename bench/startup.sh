#!/usr/bin/env bash
# Start-up time and idle memory of Quillmet against the same built page in a
# Chromium app window; see bench/startup/measure.mjs.
#   startup.sh <build folder>   (uses <build folder>/automation/quillmet,
#                                the build that WebDriver can read from, and
#                                <build folder>/quillmet, the program users run;
#                                QUILLMET_BENCH_PROGRAM names another one to
#                                set against the same Chromium run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
binary="$build/automation/quillmet"
[ -x "$binary" ] || binary="$root/build/automation/quillmet"
program=
[ -x "$build/quillmet" ] && program=${QUILLMET_BENCH_PROGRAM:-$build/quillmet}
if [ ! -x "$binary" ] || ! command -v chromium >/dev/null; then
    echo "startup: needs the automation build (make build-e2e) and chromium; skipped"
    exit 0
fi
"$root/tests/support/with-desktop.sh" \
    node --experimental-websocket --no-warnings "$root/bench/startup/measure.mjs" \
    "$binary" "$(dirname "$binary")/page" ${program:+"$program"} 2>"${QUILLMET_BENCH_LOG:-/dev/null}"
