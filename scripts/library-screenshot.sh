#!/usr/bin/env bash
# Builds the library preview, shows the works page on a private Xvfb display with one work
# converting, rests the pointer on another so that it plays, and saves a screenshot of the page
# to docs/library-page.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_library_preview

start_private_display 1024x768

out=$(mktemp)
QT_QPA_PLATFORM=xcb build/tools/library-preview/vp_library_preview --quit-after-ms 15000 >"$out" &
preview=$!
for _ in $(seq 100); do
    grep -q '^ready' "$out" && break
    sleep 0.1
done
read -r _ x y < <(grep '^ready' "$out")
rm -f "$out"
# A real pointer move through XTest; the tile plays while it rests there.
xdotool mousemove "$x" "$y"
sleep 0.3
xdotool mousemove $((x + 3)) $((y + 2))
sleep 1.5
mkdir -p docs
import -window root -crop 210x560+0+0 +repage docs/library-page.png
kill "$preview" 2>/dev/null || true
wait "$preview" 2>/dev/null || true
echo "Saved docs/library-page.png"
