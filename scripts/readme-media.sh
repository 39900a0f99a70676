#!/usr/bin/env bash
# Makes the README's pictures with the program itself on a private Xvfb display with openbox:
#   docs/panel.png          the recorder panel with works in its library;
#   docs/vorplex-in-use.gif a second Vorplex (its own data folder) records the screen while the
#                           first one is used: a region picked, a recording, its work converting.
# Anyone can run it again: bash scripts/readme-media.sh
# With --english only the panel is made, the program speaking English: docs/panel-en.png.
set -euo pipefail
english=0
[[ ${1:-} == --english ]] && english=1
language=C.UTF-8 panel_png=docs/panel.png
((english)) && language=en_US.UTF-8 panel_png=docs/panel-en.png
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vorplex

width=1280 height=800
start_private_display ${width}x${height}
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}" "$wm"; do kill "$pid" 2>/dev/null || true; done
    # A program that is still closing writes into its data folder until it has gone.
    for pid in "${pids[@]}" "$wm"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
    kill "$VP_XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.05; done
xsetroot -solid '#35577a' 2>/dev/null || true

# Something that moves on the screen: a test picture playing in a window at the left.
ffmpeg -loglevel error -f lavfi -i testsrc2=s=560x315:r=10 -t 6 "$work/moving.gif"
animate -delay 10 -geometry +60+120 "$work/moving.gif" &
pids+=($!)

settings() { # $1 data folder, $2 seconds, $3 ctrl, $4 key, $5 width, $6 height, $7 megabytes
    mkdir -p "$1"
    printf '[main]\nfps=8\ntime=%s\nfileMega=%s\nwidthMax=%s\nheightMax=%s\ndither=0\nsign=Vorplex\n[hotkey]\nctrl=%s\nshift=0\nalt=0\nchar=%s' \
        "$2" "$7" "$5" "$6" "$3" "$4" >"$1/Vorplex.ini"
}
start() { # $1 home folder
    mkdir -p "$1/run" && chmod 700 "$1/run"
    LANG=$language LC_ALL= LC_MESSAGES= XDG_DATA_HOME=$1/share XDG_RUNTIME_DIR=$1/run \
        QT_QPA_PLATFORM=xcb build/app/vorplex \
        >/dev/null 2>&1 &
    pids+=($!)
}
panel_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Vorplex$' 2>/dev/null | head -1; }
wait_until() { local i; for i in $(seq 1 1200); do if eval "$1"; then return 0; fi; sleep 0.1; done; echo "timed out: $1" >&2; exit 1; }
gifs_done() { [[ $(ls "$1"/gif/*.gif 2>/dev/null | wc -l) -ge $2 ]] && ! ls "$1"/movies/*.clip >/dev/null 2>&1; }

px=$((width - 250)) py=100 # where the panel stands
click() { xdotool mousemove $((px + $1)) $((py + $2)) click 1; }

# The Vorplex that is used: two works made with its hotkey CTRL+F10.
used=$work/used
settings "$used/share/Vorplex" 3 1 F10 480 320 1
start "$used"
used_pid=${pids[-1]}
wait_until '[[ -n $(panel_of $used_pid) ]]'
for n in 1 2; do
    sleep 1.5
    xdotool key ctrl+F10
    wait_until '[[ -z $(panel_of $used_pid) ]]'
    wait_until '[[ -n $(panel_of $used_pid) ]]'
    wait_until "gifs_done $used/share/Vorplex $n"
done
xdotool mousemove 400 700
sleep 1
mkdir -p docs
import -window root -crop 250x640+$((px - 10))+$((py - 20)) +repage "$panel_png"
echo "Saved $panel_png"
((english)) && exit 0

# The recording Vorplex: the whole screen for 12 s, started with F9.
recorder=$work/recorder
settings "$recorder/share/Vorplex" 12 0 F9 640 400 2
start "$recorder"
recorder_pid=${pids[-1]}
wait_until '[[ -n $(panel_of $recorder_pid) ]]'
sleep 1.5
xdotool key F9
wait_until '[[ -z $(panel_of $recorder_pid) ]]'
sleep 0.8
click 30 543 # the region button of the used one
sleep 1.2
xdotool mousemove 96 156 mousedown 1
for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((100 + step * 70)) $((160 + step * 40)); sleep 0.08; done
xdotool mouseup 1
sleep 0.6
xdotool mousemove 380 330 click --repeat 2 --delay 80 1
sleep 1.2
xdotool mousemove $((px + 60)) $((py + 575))
sleep 0.6
click 115 575 # start
wait_until '[[ -z $(panel_of $used_pid) ]]'
wait_until '[[ -n $(panel_of $used_pid) ]]'
xdotool mousemove $((px + 100)) $((py + 130)) # rest on the newest work
wait_until "gifs_done $recorder/share/Vorplex 1"
cp "$(ls "$recorder"/share/Vorplex/gif/*.gif | head -1)" docs/vorplex-in-use.gif
echo "Saved docs/vorplex-in-use.gif ($(stat -c %s docs/vorplex-in-use.gif) bytes)"
