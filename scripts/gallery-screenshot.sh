#!/usr/bin/env bash
# Builds the control gallery, shows it on a private Xvfb display with the pointer on a button (so
# its tooltip opens) and saves a screenshot of it to docs/gallery.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset dev >/dev/null
cmake --build build --target vp_gallery

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 number <"$fifo"
rm -f "$fifo"
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=":$number"

QT_QPA_PLATFORM=xcb build/tools/gallery/vp_gallery --tooltip --quit-after-ms 4000 &
gallery=$!
sleep 2.5
mkdir -p docs
import -window root -crop 780x500+0+0 +repage docs/gallery.png
wait "$gallery"
echo "Saved docs/gallery.png"
