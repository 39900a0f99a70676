#!/usr/bin/env bash
# Builds the window preview, shows the share window with a GIF and the update window with its
# launcher page on a private Xvfb display, and saves docs/share-dialog.png and
# docs/update-dialog.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_web_preview

start_private_display 1024x768
mkdir -p docs
build/tools/web-preview/vp_web_preview share docs/share-dialog.png 2>/dev/null
build/tools/web-preview/vp_web_preview update docs/update-dialog.png 2>/dev/null
echo "Saved docs/share-dialog.png and docs/update-dialog.png"
