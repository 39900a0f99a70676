#!/usr/bin/env bash
# Builds the control gallery, shows it on a private Xvfb display with the pointer on a button (so
# its tooltip opens) and saves a screenshot of it to docs/gallery.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_gallery

start_private_display 1024x768

QT_QPA_PLATFORM=xcb build/tools/gallery/vp_gallery --tooltip --quit-after-ms 4000 &
gallery=$!
sleep 2.5
mkdir -p docs
import -window root -crop 780x500+0+0 +repage docs/gallery.png
wait "$gallery"
echo "Saved docs/gallery.png"
