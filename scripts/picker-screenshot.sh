#!/usr/bin/env bash
# Shows the region picker over the control gallery and a light wallpaper on a private Xvfb
# display, draws a rectangle with the real pointer (xdotool) and, with the button still held so that
# the information box shows, saves a screenshot to docs/region-picker.png; then the same on a desk of
# two monitors, the rectangle drawn on the second (docs/region-picker-two-monitors.png).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_gallery vp_picker
mkdir -p docs

# shoot NAME WIDTHxHEIGHT X1 Y1 X2 Y2: the picker on the running display, a rectangle dragged from
# (X1, Y1) to (X2, Y2) through its middle, the screen saved as docs/NAME.png.
shoot() {
    local name=$1 size=$2 x1=$3 y1=$4 x2=$5 y2=$6 wallpaper gallery picker
    wallpaper=$(mktemp --suffix=.png)
    convert -size "$size" gradient:'#dfe8ef-#93b2c6' "$wallpaper"
    display -window root "$wallpaper" || true # sets the background, then reports failure
    rm -f "$wallpaper"

    QT_QPA_PLATFORM=xcb build/tools/gallery/vp_gallery --quit-after-ms 30000 &
    gallery=$!
    xdotool search --sync --onlyvisible --name . >/dev/null
    sleep 1 # the gallery's first paint

    QT_QPA_PLATFORM=xcb build/tools/picker/vp_picker >/dev/null &
    picker=$!
    xdotool search --sync --onlyvisible --name "选择录像区域" >/dev/null
    sleep 1 # the picker's first paint

    xdotool mousemove "$x1" "$y1" mousedown 1
    sleep 0.3
    xdotool mousemove $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
    sleep 0.3
    xdotool mousemove "$x2" "$y2"
    sleep 0.5
    import -window root "docs/$name.png"
    xdotool mouseup 1 key Escape key Escape
    wait "$picker" || true
    kill "$gallery" 2>/dev/null || true
    wait "$gallery" 2>/dev/null || true
    echo "Saved docs/$name.png"
}

start_private_display 1024x640
shoot region-picker 1024x640 452 96 900 420
kill "$VP_XVFB_PID" 2>/dev/null || true
wait "$VP_XVFB_PID" 2>/dev/null || true

start_two_monitor_display 1024x640
shoot region-picker-two-monitors 2048x640 1300 150 1800 480
