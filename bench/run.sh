#!/usr/bin/env bash
# Runs every benchmark of bench/; each prints its own figures.
set -euo pipefail
build=$(realpath "${1:-build}")
shopt -s nullglob
for bench in "$build"/*_bench; do
    echo "== $(basename "$bench")"
    "$bench"
done
for script in "$(dirname "$0")"/*.sh; do
    [ "$(basename "$script")" = run.sh ] && continue
    echo "== $(basename "$script")"
    "$script" "$build"
done
