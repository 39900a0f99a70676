#!/usr/bin/env bash
# Draws the program's pictures into resources/pictures/ with ImageMagick. The PNG files are kept
# in the repository; run this again only to change a picture.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../resources/pictures"

white='rgb(255,255,255)'
green='rgb(131,192,46)'
grey='rgb(78,78,78)'
dark='rgb(39,39,39)'
red='rgb(224,40,40)'

icon() { convert -size "$1" xc:none -strip "${@:2}"; }

# 166 close, 167 minimise, 168 settings: 20 x 20 symbols on a transparent ground.
icon 20x20 -stroke "$white" -strokewidth 2 -draw 'line 5,5 14,14' -draw 'line 14,5 5,14' 166.png
icon 20x20 -stroke "$white" -strokewidth 2 -draw 'line 5,14 14,14' 167.png
icon 20x20 -fill none -stroke "$white" -strokewidth 2 -draw 'circle 10,10 10,5' \
    -draw 'line 10,1 10,4' -draw 'line 10,16 10,19' -draw 'line 1,10 4,10' -draw 'line 16,10 19,10' \
    -draw 'line 3,3 5,5' -draw 'line 15,15 17,17' -draw 'line 3,17 5,15' -draw 'line 15,5 17,3' 168.png

# 170 region and 173 whole screen: 24 x 24 symbols for the panel's source buttons.
icon 24x24 -fill none -stroke "$white" -strokewidth 2 -draw 'rectangle 3,3 20,20' \
    -stroke "$red" -strokewidth 2 -draw 'rectangle 8,8 16,16' 170.png
icon 24x24 -fill none -stroke "$white" -strokewidth 2 -draw 'rectangle 2,4 21,17' \
    -draw 'line 8,21 15,21' -draw 'line 11,17 11,21' -fill "$red" -stroke none \
    -draw 'rectangle 4,6 19,15' 173.png

# 192: the settings dialog's button sprite, one row of two 60 x 24 frames (normal, hover), as
# the button attach cuts it into two columns.
convert -size 120x24 xc:none -strip \
    -fill "$grey" -stroke "rgb(96,96,96)" -draw 'roundrectangle 0,0 59,23 3,3' \
    -fill "rgb(92,92,92)" -stroke "$green" -draw 'roundrectangle 60,0 119,23 3,3' 192.png

# 128: the program's icon, a red region frame around a green record dot on the dark ground.
icon 64x64 -fill "$dark" -stroke none -draw 'roundrectangle 0,0 63,63 10,10' \
    -fill none -stroke "$red" -strokewidth 4 -draw 'rectangle 10,14 53,49' \
    -fill "$green" -stroke none -draw 'circle 32,32 32,22' 128.png

# 129: the selection cross; 132 and 133: the diagonal resize arrows. Hot spots at their centres.
icon 32x32 -stroke black -strokewidth 3 -draw 'line 16,2 16,30' -draw 'line 2,16 30,16' \
    -stroke "$white" -strokewidth 1 -draw 'line 16,2 16,30' -draw 'line 2,16 30,16' 129.png
arrow() {
    icon 32x32 -fill black -stroke black -strokewidth 4 -draw "line $1" \
        -draw "polygon $2" -draw "polygon $3" \
        -fill "$white" -stroke "$white" -strokewidth 2 -draw "line $1" \
        -strokewidth 0 -draw "polygon $2" -draw "polygon $3" "$4"
}
arrow '8,8 23,23' '4,4 14,5 5,14' '27,27 17,26 26,17' 132.png
arrow '23,8 8,23' '27,4 17,5 26,14' '4,27 14,26 5,17' 133.png
