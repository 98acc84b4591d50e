#!/usr/bin/env bash
# The page's main-thread cost of one heartbeat save of a running timer in the
# real program, with the default document and with 10,000 sessions; see
# bench/heartbeat/measure.mjs. Takes the build folder (uses its automation build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
binary="$build/automation/quillmet"
[ -x "$binary" ] || binary="$root/build/automation/quillmet"
if [ ! -x "$binary" ]; then
    echo "heartbeat: needs the automation build (make build-e2e); skipped"
    exit 0
fi
node --experimental-websocket --no-warnings "$root/bench/heartbeat/measure.mjs" "$binary" 2>/dev/null
