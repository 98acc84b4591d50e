#!/usr/bin/env bash
# The disk and host main-thread cost of a running timer at the default
# document and at 10,000, 25,000 and 100,000 sessions; see
# bench/timer-disk/measure.mjs.
#   timer-disk.sh <build folder> [<baseline build folder>]
# (each build folder's automation build; the baseline's figures are printed
# first, from runs interleaved with the current build's)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
binary="$build/automation/quillmet"
if [ ! -x "$binary" ]; then
    echo "timer-disk: needs the automation build (make build-e2e); skipped"
    exit 0
fi
baseline=
if [ -n "${2:-}" ]; then
    baseline="$(realpath "$2")/automation/quillmet"
fi
node --experimental-websocket --no-warnings "$root/bench/timer-disk/measure.mjs" "$binary" \
    ${baseline:+"$baseline"} 2>/dev/null
