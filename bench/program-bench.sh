#!/usr/bin/env bash
# Measures the program as a user meets it, on a private 1920x1080 Xvfb display with openbox and a
# fresh data folder (no update server):
#   1. start to panel shown (median of 5 starts);
#   2. the idle program with the panel shown: CPU over 10 s, wake-ups of its threads, memory,
#      with a fresh data folder and with one of 50 works (made by vp_bench_make_works);
#   3. end of a default recording (6 s at 8 fps, whole screen, a moving picture on it) to its GIF
#      on disk (median of 3);
#   4. memory after use: resident memory of a fresh panel, then after two 自动/3M recordings of the
#      whole screen converted and two trims of the newest work saved (the trim window closed by
#      its save), and of the idle program 10 s later.
# Usage: bench/program-bench.sh [build directory] [memory]    (builds nothing; build vorplex first)
#   With "memory", only the fourth measurement is made.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build}
only=${2:-all}
program=$build/app/vorplex
source "$repo/scripts/lib/display.sh"
start_private_display 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
work=$(mktemp -d)
cleanup() {
    kill "$wm" 2>/dev/null || true
    rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap 'cleanup; kill "$VP_XVFB_PID" 2>/dev/null || true' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.05; done

now_ms() { date +%s%3N; }
panel_shown() { xdotool search --onlyvisible --name '^Vorplex$' >/dev/null 2>&1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_program() { # $1: home folder
    mkdir -p "$1/run"
    chmod 700 "$1/run"
    XDG_DATA_HOME=$1/share XDG_RUNTIME_DIR=$1/run "$program" >/dev/null 2>&1 &
    echo $!
}
toggle() { # $1: home folder; starts or stops a recording in the program running there
    XDG_DATA_HOME=$1/share XDG_RUNTIME_DIR=$1/run "$program" --toggle >/dev/null 2>&1
}
stop_program() {
    kill -TERM "$1"
    wait "$1" 2>/dev/null || true
}

if [[ $only == all ]]; then
echo "== start to panel shown"
times=()
for i in 1 2 3 4 5; do
    t0=$(now_ms)
    pid=$(start_program "$work/start$i")
    until panel_shown; do sleep 0.005; done
    times+=($(($(now_ms) - t0)))
    stop_program "$pid"
done
echo "start to panel: ${times[*]} ms, median $(printf '%s\n' "${times[@]}" | median) ms"

idle() { # $1: home folder
    pid=$(start_program "$1")
    until panel_shown; do sleep 0.01; done
    sleep 3 # the frame's blinking is over
    ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
    switches() { cat /proc/"$pid"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }'; }
    c0=$(ticks) s0=$(switches)
    sleep 10
    c1=$(ticks) s1=$(switches)
    hz=$(getconf CLK_TCK)
    echo "CPU over 10 s: $(awk -v d=$((c1 - c0)) -v hz="$hz" 'BEGIN { printf "%.2f", d / hz / 10 * 100 }') %"
    echo "thread wake-ups over 10 s: $((s1 - s0)) ($(ls /proc/$pid/task | wc -l) threads)"
    echo "memory: $(awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' /proc/$pid/status) resident"
    stop_program "$pid"
}
echo "== idle with the panel shown, fresh data folder"
idle "$work/idle"
echo "== idle with the panel shown, 50 works"
"$build/bench/vp_bench_make_works" "$work/idle50/share/Vorplex" 50
idle "$work/idle50"

fi

# A moving picture on the screen for the recordings.
ffmpeg -loglevel error -f lavfi -i testsrc2=s=960x540:r=10 -t 4 "$work/moving.gif"
animate -delay 10 -geometry +200+150 "$work/moving.gif" &
viewer=$!

if [[ $only == all ]]; then
echo "== end of a default recording to its GIF on disk"
times=()
for i in 1 2 3; do
    home=$work/rec$i
    pid=$(start_program "$home")
    until panel_shown; do sleep 0.01; done
    sleep 1.5
    xdotool key F9
    while panel_shown; do sleep 0.005; done
    until panel_shown; do sleep 0.002; done
    t0=$(now_ms)
    until compgen -G "$home/share/Vorplex/gif/*.gif" >/dev/null &&
        ! compgen -G "$home/share/Vorplex/movies/*.clip" >/dev/null; do sleep 0.002; done
    times+=($(($(now_ms) - t0)))
    gif=$(compgen -G "$home/share/Vorplex/gif/*.gif")
    echo "run $i: $(stat -c %s "$gif") bytes, ${times[-1]} ms"
    stop_program "$pid"
done
echo "end of recording to GIF: ${times[*]} ms, median $(printf '%s\n' "${times[@]}" | median) ms"
fi

echo "== memory after use (two 自动/3M recordings, two trims)"
rss() { # resident memory, and how much of it is the web engine's code (mapped from its library)
    awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$1/status"
    awk '/^[0-9a-f]+-[0-9a-f]+ / { engine = $6 ~ /libQt6WebEngineCore/ }
         /^Rss:/ && engine { kb += $2 } END { printf " (web engine code %.1f MB)", kb / 1024 }' "/proc/$1/smaps"
}
home=$work/use
data=$home/share/Vorplex
mkdir -p "$data"
printf '%s\n' '[main]' fps=8 time=6 fileMega=3 widthMax=1920 heightMax=1080 dither=0 sign=bench \
    '[hotkey]' ctrl=0 shift=0 alt=0 char=F9 >"$data/Vorplex.ini"
works_done() { # $1: GIFs expected
    [[ $(compgen -G "$data/gif/*.gif" | wc -l) -ge $1 ]] && ! compgen -G "$data/movies/*.clip" >/dev/null
}
trim_window() { # the program's window as wide as the trim window, if one is shown
    for w in $(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null); do
        [[ $(xdotool getwindowgeometry --shell "$w" | grep -x 'WIDTH=900') ]] && echo "$w" && return
    done
    true
}
pid=$(start_program "$home")
until panel_shown; do sleep 0.01; done
sleep 3
echo "fresh panel: $(rss "$pid")"
for i in 1 2; do
    toggle "$home" # as a key binding does; a key pressed before the hotkey is taken would be lost
    while panel_shown; do sleep 0.01; done
    until panel_shown; do sleep 0.01; done
    until works_done "$i"; do sleep 0.05; done
done
sleep 2
echo "after two recordings converted: $(rss "$pid")"
# The top tile of the works beside the panel: its menu's second item is 剪辑.
tile_x=$((1920 - 250 + 2 + 100)) tile_y=$((100 + 60 + 31 + 2 + 60))
for i in 1 2; do
    xdotool mousemove "$tile_x" "$tile_y" click 3
    sleep 0.5
    xdotool key Down Down Return
    until [[ -n $(trim_window) ]]; do sleep 0.05; done
    trim=$(trim_window)
    sleep 3 # the frames are read
    eval "$(xdotool getwindowgeometry --shell "$trim")"
    xdotool mousemove $((X + 700)) $((Y + 12 + 300 + 18)) click 1
    touch "$work/before-save"
    xdotool key Home Right Right i End Left Left o ctrl+s
    while [[ -n $(trim_window) ]]; do sleep 0.05; done
    # The trimmed work is converted again into a new GIF.
    until works_done 2 && [[ -n $(find "$data/gif" -name '*.gif' -newer "$work/before-save") ]]; do
        sleep 0.05
    done
done
xdotool mousemove 10 10
sleep 2
echo "after two trims saved and converted: $(rss "$pid")"
sleep 10
echo "idle 10 s later: $(rss "$pid")"
stop_program "$pid"
kill "$viewer" 2>/dev/null || true
