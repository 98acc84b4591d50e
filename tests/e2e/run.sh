#!/usr/bin/env bash
# Runs the end-to-end tests against the automation build given as $1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "$1")
shopt -s nullglob
specs=("$here"/*.test.mjs)
if [ ${#specs[@]} -eq 0 ]; then
    echo "no end-to-end tests yet"
    exit 0
fi
cd "$here"
QUILLMET_BINARY="$binary" node --test --test-concurrency=1 "${specs[@]}"
