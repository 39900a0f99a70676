#!/usr/bin/env bash
# bash bench/soak.sh [RUNS]: on a private 1920x1080 Xvfb display whose picture changes all the time
# (a test video playing full screen), records the whole screen RUNS times (default 50) for 6 s at
# 12 fps and converts each clip, back to back in one process (vp_bench_soak), at the lowest CPU
# priority. Prints one line per run and compares memory, descriptors and threads of the last run
# with the first. Takes about 6 s per run plus the conversions.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
runs=${1:-50}

cmake --preset dev >/dev/null
cmake --build build --target vp_bench_soak
start_private_display 1920x1080
work=$(mktemp -d)
ffplay -loglevel quiet -noborder -left 0 -top 0 -x 1920 -y 1080 -an -f lavfi \
    -i "testsrc2=size=1920x1080:rate=12" >/dev/null 2>&1 &
player=$!
trap 'kill "$player" 2>/dev/null || true; kill "$VP_XVFB_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 2 # the player's first picture
nice -n 19 build/bench/vp_bench_soak --runs "$runs" "$work"
