#!/usr/bin/env bash
# Builds the window preview, shows the share window with a GIF and the update window with its
# launcher page on a private Xvfb display, and saves docs/share-dialog.png and
# docs/update-dialog.png; then the share window with a 1920 x 1080 GIF on a smaller screen, shown
# whole and scaled down, as docs/share-dialog-large.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_web_preview

start_private_display 1024x768
mkdir -p docs
build/tools/web-preview/vp_web_preview share docs/share-dialog.png 2>/dev/null
build/tools/web-preview/vp_web_preview update docs/update-dialog.png 2>/dev/null
kill "$VP_XVFB_PID" 2>/dev/null || true

start_private_display 1600x900
openbox >/dev/null 2>&1 &
wm=$!
large=$(mktemp -d)
trap 'kill "$wm" 2>/dev/null || true; kill "$VP_XVFB_PID" 2>/dev/null || true; rm -rf "$large"' EXIT
sleep 1
convert docs/trim-window.png -resize '1920x1080!' "$large/large.gif"
build/tools/web-preview/vp_web_preview share docs/share-dialog-large.png "$large/large.gif" 2>/dev/null
echo "Saved docs/share-dialog.png, docs/update-dialog.png and docs/share-dialog-large.png"
