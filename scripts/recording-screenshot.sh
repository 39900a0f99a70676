#!/usr/bin/env bash
# Builds the recorder demo, shows the red frame and the toolbar during a recording on a private
# Xvfb display with openbox, and saves a screenshot to docs/recording-frame.png; then the same
# recording paused (docs/recording-paused.png) and during a countdown (docs/recording-countdown.png).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_recorder_demo

start_private_display 1280x800
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1

mkdir -p docs
shoot() { # shoot NAME ARGS...: runs the demo and grabs the screen 3.5 seconds in
    local name=$1 demo
    shift
    QT_QPA_PLATFORM=xcb build/tools/recorder-demo/vp_recorder_demo --quit-after-ms 6000 "$@" &
    demo=$!
    sleep 3.5
    import -window root "docs/$name.png"
    wait "$demo"
    echo "Saved docs/$name.png"
}
shoot recording-frame
shoot recording-paused --pause-after-ms 1500
shoot recording-countdown --countdown 5
kill "$wm" 2>/dev/null || true
