#!/usr/bin/env bash
# The host main thread's longest stall while `dd … conv=fsync` fills the same
# disk beside a running timer; see bench/disk-stall/measure.mjs.
#   disk-stall.sh <build folder> [<baseline build folder>]
# (each build folder's automation build; the baseline runs first in each
# round). Writes a 2 GB file in the program's temporary folder and removes it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
binary="$build/automation/quillmet"
if [ ! -x "$binary" ]; then
    echo "disk-stall: needs the automation build (make build-e2e); skipped"
    exit 0
fi
baseline=
if [ -n "${2:-}" ]; then
    baseline="$(realpath "$2")/automation/quillmet"
fi
node --experimental-websocket --no-warnings "$root/bench/disk-stall/measure.mjs" "$binary" \
    ${baseline:+"$baseline"} 2>/dev/null
