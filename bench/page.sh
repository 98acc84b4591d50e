#!/usr/bin/env bash
# Benchmarks of the page (renderer/bench/*.bench.ts and *.bench.tsx). The build
# folder given as $1 is not needed: the page's code runs from its sources.
set -euo pipefail
cd "$(dirname "$0")/../renderer"
TZ=Europe/Madrid npx vitest bench --run
