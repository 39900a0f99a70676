#!/usr/bin/env bash
# Measures the program as a user meets it, on a private 1920x1080 Xvfb display with openbox and a
# fresh data folder (no update server):
#   1. start to panel shown (median of 5 starts);
#   2. the idle program with the panel shown: CPU over 10 s, wake-ups of its threads, memory,
#      with a fresh data folder and with one of 50 works (made by vp_bench_make_works);
#   3. end of a default recording (6 s at 8 fps, whole screen, a moving picture on it) to its GIF
#      on disk (median of 3).
# Usage: bench/program-bench.sh [build directory]    (builds nothing; build vorplex first)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build}
program=$build/app/vorplex
source "$repo/scripts/lib/display.sh"
start_private_display 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
work=$(mktemp -d)
cleanup() {
    kill "$wm" 2>/dev/null || true
    rm -rf "$work"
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
stop_program() {
    kill -TERM "$1"
    wait "$1" 2>/dev/null || true
}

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

echo "== end of a default recording to its GIF on disk"
ffmpeg -loglevel error -f lavfi -i testsrc2=s=960x540:r=10 -t 4 "$work/moving.gif"
animate -delay 10 -geometry +200+150 "$work/moving.gif" &
viewer=$!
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
kill "$viewer" 2>/dev/null || true
echo "end of recording to GIF: ${times[*]} ms, median $(printf '%s\n' "${times[@]}" | median) ms"
