#!/usr/bin/env bash
# Command round trips page -> host -> page in the real webview; takes the
# build folder. Runs under the private test desktop (Xvfb, openbox, bus).
set -euo pipefail
build=$(realpath "${1:-build}")
here=$(dirname "$(realpath "$0")")
exec "$here/../tests/support/with-desktop.sh" "$build/roundtrip_webview"
