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
exec "$(dirname "$0")/support/automation_measure.sh" exchange "$@"
