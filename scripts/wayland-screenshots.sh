#!/usr/bin/env bash
# Pictures of the program on a Wayland desktop, for the README: the headless GNOME desktop of
# scripts/lib/wayland.sh with XWayland and the sharing grant stored, the control gallery open as a
# native Wayland window behind the program. Saves
#   docs/wayland-panel.png          the recorder panel, an X11 window at its usual place;
#   docs/wayland-region-picker.png  the region picker over the screen-cast stream's first picture,
#                                   a rectangle being drawn with the real pointer (xdotool).
# Anyone can run it again: bash scripts/wayland-screenshots.sh
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
cmake --preset dev >/dev/null
cmake --build build --target vorplex vp_gallery >/dev/null
source scripts/lib/wayland.sh
start_headless_wayland 1280x720 xwayland

home=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$home"; stop_headless_wayland' EXIT
data=$home/share/Vorplex
mkdir -p "$data"
printf '[main]\nfps=8\ntime=6\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\nsign=Vorplex\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9\n' >"$data/Vorplex.ini"
echo "$VP_SCREENCAST_TOKEN" >"$data/ScreenCast.token"

QT_QPA_PLATFORM=wayland build/tools/gallery/vp_gallery --quit-after-ms 60000 >/dev/null 2>&1 &
sleep 2 # the gallery's first picture reaches the compositor

XDG_DATA_HOME=$home/share build/app/vorplex >/dev/null 2>&1 &
vorplex=$!
# The panel: the program's window 230 pixels wide (the frame has the same title).
find_panel() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$vorplex" --name '^Vorplex$' 2>/dev/null); do
        if [[ $(xdotool getwindowgeometry --shell "$w" | grep WIDTH=) == WIDTH=230 ]]; then
            echo "$w"
            return
        fi
    done
}
panel=
for _ in $(seq 100); do
    panel=$(find_panel)
    [[ -n $panel ]] && break
    sleep 0.1
done
[[ -n $panel ]] || { echo "no panel appeared" >&2; exit 1; }
sleep 1 # the blinking frame settles
mkdir -p docs
import -window "$panel" docs/wayland-panel.png
echo "Saved docs/wayland-panel.png"

eval "$(xdotool getwindowgeometry --shell "$panel")"
xdotool mousemove $((X + 30)) $((Y + 543)) click 1 # the region button
picker=
for _ in $(seq 100); do
    picker=$(xdotool search --onlyvisible --pid "$vorplex" --name '选择录像区域' 2>/dev/null | head -n 1) || true
    [[ -n $picker && $(xdotool getactivewindow 2>/dev/null) == "$picker" ]] || picker=
    [[ -n $picker ]] && break
    sleep 0.1
done
[[ -n $picker ]] || { echo "no picker appeared" >&2; exit 1; }
sleep 1 # the picker's first paint
xdotool mousemove 380 160 mousedown 1
sleep 0.3
xdotool mousemove 600 300
sleep 0.3
xdotool mousemove 860 470
sleep 0.5
import -window "$picker" docs/wayland-region-picker.png
echo "Saved docs/wayland-region-picker.png"
xdotool mouseup 1 key Escape key Escape
kill "$vorplex"
