#!/usr/bin/env bash
# Shows the region picker over the control gallery and a light wallpaper on a private Xvfb
# display, draws a rectangle
# with the real pointer (xdotool) and, with the button still held so that the information box
# shows, saves a screenshot to docs/region-picker.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_gallery vp_picker

start_private_display 1024x640
wallpaper=$(mktemp --suffix=.png)
trap 'kill "$VP_XVFB_PID" 2>/dev/null || true; rm -f "$wallpaper"' EXIT
convert -size 1024x640 gradient:'#dfe8ef-#93b2c6' "$wallpaper"
display -window root "$wallpaper" || true # sets the background, then reports failure

QT_QPA_PLATFORM=xcb build/tools/gallery/vp_gallery --quit-after-ms 30000 &
gallery=$!
xdotool search --sync --onlyvisible --name . >/dev/null
sleep 1 # the gallery's first paint

QT_QPA_PLATFORM=xcb build/tools/picker/vp_picker >/dev/null &
picker=$!
xdotool search --sync --onlyvisible --name "选择录像区域" >/dev/null
sleep 1 # the picker's first paint

xdotool mousemove 452 96 mousedown 1
sleep 0.3
xdotool mousemove 700 250
sleep 0.3
xdotool mousemove 900 420
sleep 0.5
mkdir -p docs
import -window root docs/region-picker.png
xdotool mouseup 1 key Escape key Escape
wait "$picker" || true
kill "$gallery" 2>/dev/null || true
echo "Saved docs/region-picker.png"
