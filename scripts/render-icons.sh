#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG drawings into resources/icons/.
# The PNGs are committed, so a build needs no SVG renderer; run this after changing the artwork
# (needs rsvg-convert, Debian package librsvg2-bin).
#
#   scripts/render-icons.sh
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
command -v rsvg-convert >/dev/null || { echo "render-icons: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
    # The full drawing blurs its meter segments below 32 px; the small one is drawn on whole pixels.
    if [ "$size" -le 24 ]; then src=vorlin-16.svg; else src=vorlin.svg; fi
    rsvg-convert --width "$size" --height "$size" "$src" --output "vorlin-$size.png"
done
