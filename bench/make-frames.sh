#!/usr/bin/env bash
# Makes the benchmark's input pictures with ffmpeg: PNG files 00001.png, 00002.png, ... of
# 480x270 pixels, reduced to 15-bit colour like every recorded frame.
#   bench/make-frames.sh screen|video|mix SECONDS FPS OUTDIR
# screen: windows with scrolling text moving over a mostly static desktop;
# video:  ffmpeg's testsrc2 pattern (moving, many colours);
# mix:    the desktop with a playing video in a moving window.
set -euo pipefail
kind=$1 seconds=$2 fps=$3 out=$4
mkdir -p "$out"
rm -f "$out"/*.png

font=$(fc-match -f '%{file}' 'Noto Sans CJK SC' 2>/dev/null || true)
text=$(mktemp)
trap 'rm -f "$text"' EXIT
for i in $(seq 1 400); do
    echo "line $i: the quick brown fox jumps over the lazy dog $((i * 37 % 1000))"
done >"$text"

desktop="color=c=0x2d6a9f:s=480x270:r=$fps,drawgrid=w=64:h=64:t=1:c=0x3b78ad,
drawbox=x=0:y=246:w=480:h=24:c=0x202020:t=fill,
drawbox=x=12:y=14:w=32:h=32:c=0xe0c040:t=fill,drawbox=x=12:y=78:w=32:h=32:c=0x60c060:t=fill"
editor="color=c=white:s=250x150:r=$fps,drawbox=x=0:y=0:w=250:h=18:c=0x404858:t=fill,
drawtext=fontfile='$font':textfile='$text':fontsize=11:fontcolor=black:x=6:y=22-t*14"
reduce="lutrgb=r='bitand(val,248)':g='bitand(val,248)':b='bitand(val,248)',format=rgb24"

case "$kind" in
screen)
    graph="$desktop[bg];$editor[ed];
color=c=0xf0f0f0:s=160x90:r=$fps,drawbox=x=0:y=0:w=160:h=14:c=0x6a3d9a:t=fill,
drawtext=fontfile='$font':text='%{pts\\:hms}':fontsize=20:fontcolor=0x303030:x=20:y=40[clock];
[bg][ed]overlay=x='40+60*sin(t/5)':y='30+20*cos(t/7)':shortest=1[s1];
[s1][clock]overlay=x='300':y='130+30*sin(t/3)'[s2];[s2]$reduce"
    ;;
video)
    graph="testsrc2=s=480x270:r=$fps,$reduce"
    ;;
mix)
    graph="$desktop[bg];$editor[ed];testsrc2=s=240x135:r=$fps[tv];
[bg][ed]overlay=x='20+30*sin(t/5)':y=20:shortest=1[s1];
[s1][tv]overlay=x='220+10*sin(t/2)':y='90'[s2];[s2]$reduce"
    ;;
*)
    echo "unknown kind $kind (screen, video or mix)" >&2
    exit 2
    ;;
esac

ffmpeg -nostdin -loglevel error -filter_complex "$(echo "$graph" | tr -d '\n')" \
    -t "$seconds" -frames:v $((seconds * fps)) "$out/%05d.png"
