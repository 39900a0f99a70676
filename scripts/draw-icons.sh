#!/usr/bin/env bash
# Draws the program's icon for the desktop's icon theme at every installed size, the same picture
# as icon 128 (a red region frame around a green record dot on the dark ground), into
# resources/desktop/icons/. The files are kept in the repository; run this only to change them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../resources/desktop"
mkdir -p icons

svg='<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="0" y="0" width="64" height="64" rx="10" fill="rgb(39,39,39)"/>
  <rect x="10" y="14" width="44" height="36" fill="none" stroke="rgb(224,40,40)" stroke-width="4"/>
  <circle cx="32" cy="32" r="10" fill="rgb(131,192,46)"/>
</svg>'
printf '%s\n' "$svg" >icons/org.vorplex.Vorplex.svg

for size in 16 24 32 48 64 128 256; do
    s=$(awk -v n="$size" 'BEGIN { print n / 64 }')
    px() { awk -v v="$1" -v s="$s" 'BEGIN { printf "%d", v * s + 0.5 }'; }
    stroke=$(awk -v s="$s" 'BEGIN { w = 4 * s; if (w < 1) w = 1; printf "%.2f", w }')
    convert -size "${size}x${size}" xc:none -strip \
        -fill 'rgb(39,39,39)' -stroke none \
        -draw "roundrectangle 0,0 $(px 63),$(px 63) $(px 10),$(px 10)" \
        -fill none -stroke 'rgb(224,40,40)' -strokewidth "$stroke" \
        -draw "rectangle $(px 10),$(px 14) $(px 53),$(px 49)" \
        -fill 'rgb(131,192,46)' -stroke none -draw "circle $(px 32),$(px 32) $(px 32),$(px 22)" \
        "icons/${size}.png"
done
