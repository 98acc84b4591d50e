#!/usr/bin/env bash
# Rendering cost of the page's look: see bench/render/measure.py.
#   render.sh [build-folder] [measure.py options, e.g. --themes aurora --seconds 10]
#   (the build folder is not used: the page is built here)
set -euo pipefail
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
page=$(mktemp -d /tmp/quillmet-render-bench.XXXXXX)
trap 'rm -rf "$page"' EXIT
(cd "$root/renderer" && npx vite build --logLevel warn \
    --config test/fixtures/themeRules/vite.config.ts --outDir "$page")
# The test desktop asks for reduced motion, which Chromium honours as well;
# the figures are for the look as a user sees it, so it is removed here.
export measure="$root/bench/render/measure.py" page
"$root/tests/support/with-desktop.sh" bash -c \
    'rm -f "$XDG_CONFIG_HOME/gtk-3.0/settings.ini"; /usr/bin/python3 "$measure" "$page" "$@"' \
    render "$@" 2>/dev/null
