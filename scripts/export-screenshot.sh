#!/usr/bin/env bash
# Opens a work's export window through its tile's menu, with the program itself on a private Xvfb
# display with openbox, and saves the window to docs/export-window.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vorplex

width=1280 height=800
start_private_display ${width}x${height}
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
work=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    kill "$wm" 2>/dev/null || true
    rm -rf "$work"
    kill "$VP_XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.05; done
xsetroot -solid '#35577a' 2>/dev/null || true

data=$work/share/Vorplex
mkdir -p "$data/gif" "$work/run" && chmod 700 "$work/run"
printf '[main]\nfps=8\ntime=6\nfileMega=2\nwidthMax=480\nheightMax=320\ndither=0\nsign=Vorplex\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9' \
    >"$data/Vorplex.ini"
ffmpeg -loglevel error -f lavfi -i testsrc2=s=480x270:r=8 -t 3 "$data/gif/2026.05.06.07.08.09.gif"
XDG_DATA_HOME=$work/share XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb build/app/vorplex \
    >/dev/null 2>&1 &
pid=$!
wait_until() { local i; for i in $(seq 1 600); do if eval "$1"; then return 0; fi; sleep 0.1; done; echo "timed out: $1" >&2; exit 1; }
wait_until '[[ -n $(xdotool search --all --onlyvisible --pid $pid --name "^Vorplex$" 2>/dev/null) ]]'
sleep 1
# The top tile's menu, its fifth item: 导出为….
xdotool mousemove $((width - 250 + 102)) $((100 + 60 + 31 + 2 + 60)) click 3
sleep 0.8
xdotool key Down Down Down Down Down Return
wait_until '[[ -n $(xdotool search --all --onlyvisible --pid $pid --name "^导出为 - " 2>/dev/null) ]]'
window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^导出为 - ' | head -1)
xdotool mousemove 10 10
sleep 0.8
mkdir -p docs
import -window "$window" docs/export-window.png
echo "Saved docs/export-window.png"
