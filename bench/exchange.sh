#!/usr/bin/env bash
# What an export, an emptied history and an import cost in the running
# program with a long history (100,000 sessions by default): how long each
# takes, the host's and the page's longest main-thread stall meanwhile, each
# process's peak memory above its start, the import against a parse + write +
# fsync floor; then whether the targets are met. See
# bench/exchange/measure.mjs for how each figure is taken.
#   exchange.sh <build folder> [<baseline: build folder or automation binary>]
# (the build folder's automation build; with a baseline both are measured in
# one run, the baseline first, as "before" and "after"). Under the private
# test desktop of the end-to-end tests; run.sh runs it with the rest.
#   QUILLMET_BENCH_SIZES=100000  QUILLMET_BENCH_ROUNDS=3
#   QUILLMET_BENCH_LOG=<file>: where its progress and errors go (default none)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
binary="$build/automation/quillmet"
if [ ! -x "$binary" ]; then
    echo "exchange: needs the automation build (make build-e2e); skipped"
    exit 0
fi
baseline=
if [ -n "${2:-}" ]; then
    baseline=$(realpath "$2")
    [ -d "$baseline" ] && baseline="$baseline/automation/quillmet"
    if [ ! -x "$baseline" ]; then
        echo "exchange: no automation build at $baseline" >&2
        exit 1
    fi
fi
node --experimental-websocket --no-warnings "$root/bench/exchange/measure.mjs" "$binary" \
    ${baseline:+"$baseline"} 2>"${QUILLMET_BENCH_LOG:-/dev/null}"
