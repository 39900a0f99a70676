#!/usr/bin/env bash
# Builds the trim window's benchmark, opens the window on a generated 300-frame work on a private
# Xvfb display, sets a range with a few frames dropped and saves the window to docs/trim-window.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_bench_trim_window

start_private_display 1280x800
mkdir -p docs
QT_QPA_PLATFORM=xcb build/bench/vp_bench_trim_window --screenshot docs/trim-window.png
