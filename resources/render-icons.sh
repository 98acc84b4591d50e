#!/usr/bin/env bash
# Draws the icons in the hicolor sizes from the page's logo. The PNGs are
# committed, so a build needs no SVG renderer; run this after changing the logo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logo="$root/renderer/public/quillmet-logo.svg"
for size in 16 22 24 32 48 64 128 256 512; do
    mkdir -p "$root/resources/icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$logo" -o "$root/resources/icons/${size}x${size}/quillmet.png"
done
cp "$root/resources/icons/256x256/quillmet.png" "$root/resources/icon.png"
