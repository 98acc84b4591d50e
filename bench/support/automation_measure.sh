#!/usr/bin/env bash
# Runs a program benchmark's measure.mjs against the automation build of the
# given build folder (or of ./build), or says why it is skipped; with a
# baseline (a build folder or an automation binary) both are measured in one
# run, the baseline as "before".
#   automation_measure.sh <benchmark folder name> [build folder] [baseline]
#   QUILLMET_BENCH_LOG=<file>: where its progress and errors go (default none)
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
baseline=
if [ -n "${3:-}" ]; then
    baseline=$(realpath "$3")
    [ -d "$baseline" ] && baseline="$baseline/automation/quillmet"
    if [ ! -x "$baseline" ]; then
        echo "$name: no automation build at $baseline" >&2
        exit 1
    fi
fi
node --experimental-websocket --no-warnings "$root/bench/$name/measure.mjs" "$binary" \
    ${baseline:+"$baseline"} 2>"${QUILLMET_BENCH_LOG:-/dev/null}"
