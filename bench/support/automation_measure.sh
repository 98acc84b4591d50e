#!/usr/bin/env bash
# Runs a program benchmark's measure.mjs against the automation build of the
# given build folder (or of ./build), or says why it is skipped.
#   automation_measure.sh <benchmark folder name> [build folder]
set -euo pipefail
name=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${2:-$root/build}")
binary="$build/automation/quillmet"
[ -x "$binary" ] || binary="$root/build/automation/quillmet"
if [ ! -x "$binary" ]; then
    echo "$name: needs the automation build (make build-e2e); skipped"
    exit 0
fi
node --experimental-websocket --no-warnings "$root/bench/$name/measure.mjs" "$binary" 2>/dev/null
