#!/usr/bin/env bash
# Builds the recorder demo, shows the red frame and the toolbar during a recording on a private
# Xvfb display with openbox, and saves a screenshot to docs/recording-frame.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_recorder_demo

start_private_display 1280x800
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1

QT_QPA_PLATFORM=xcb build/tools/recorder-demo/vp_recorder_demo --quit-after-ms 6000 &
demo=$!
sleep 3.5
mkdir -p docs
import -window root docs/recording-frame.png
wait "$demo"
kill "$wm" 2>/dev/null || true
echo "Saved docs/recording-frame.png"
