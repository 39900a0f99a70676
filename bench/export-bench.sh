#!/usr/bin/env bash
# Exports 6 s of 1920 x 1080 screen recordings (the first 60 frames of corpus scenes, 10 frames a
# second) with `vorplex-gif convert --format` to each format below the target (1 MB unless
# LIMIT_MEGA is set) and prints one table: wall time, file size, picture size and the SSIM of the
# export, scaled up to 1920 x 1080 where it is smaller, against the recorded frames (ffmpeg's ssim
# filter, all planes).
#   bash bench/export-bench.sh [SCENE...]     SCENE of bench/make-corpus.sh; default code desktop video
# The corpus is made first when CORPUS_DIR (default /work/corpus) lacks a scene.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
corpus=${CORPUS_DIR:-/work/corpus}
work=${BENCH_DIR:-$root/build/bench-export}
mega=${LIMIT_MEGA:-1}
formats=(${FORMATS:-mp4 webm webp apng gif})
scenes=("$@")
[[ ${#scenes[@]} -gt 0 ]] || scenes=(code desktop video)
frames=60
fps=10
mkdir -p "$work"

cmake --build build --target vorplex-gif vp_bench_webp_frames >/dev/null
tool=$root/build/tools/vorplex-gif/vorplex-gif
webp_frames=$root/build/bench/vp_bench_webp_frames

for scene in "${scenes[@]}"; do
    [[ -f "$corpus/$scene/frames/00001.png" ]] || CORPUS_DIR=$corpus bash bench/make-corpus.sh "$scene"
done

printf '%-8s %-5s %9s %12s %10s %7s\n' scene fmt seconds bytes size ssim
for scene in "${scenes[@]}"; do
    clip=$work/$scene-6s.clip
    if [[ ! -f $clip ]]; then
        mapfile -t pictures < <(ls "$corpus/$scene/frames/"*.png | head -n $frames)
        "$tool" pack --fps $fps "$clip" "${pictures[@]}"
    fi
    for format in "${formats[@]}"; do
        out=$work/$scene.$format
        rm -f "$out"
        start=$(date +%s.%N)
        line=$("$tool" convert --format "$format" --mega "$mega" "$clip" "$out" | tail -n 1)
        end=$(date +%s.%N)
        seconds=$(echo "$end - $start" | bc)
        bytes=$(stat -c %s "$out")
        if [[ $format == webp ]]; then
            size=$("$webp_frames" --size "$out")
        elif [[ $format == gif ]]; then
            size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height \
                -of csv=p=0:s=x "$out")
        else
            size=$(echo "$line" | grep -o '[0-9]*x[0-9]*' | head -n 1)
        fi
        width=${size%x*} height=${size#*x}
        # Frame by frame, whatever each format does with time: both sides get the times of a
        # steady 10 frames a second.
        # The export is seen at the recording's size: a smaller picture is scaled up to it.
        ref="[1:v]setpts=N/($fps*TB),format=yuv444p[ref]"
        dis="[0:v]scale=1920:1080:flags=bicubic,setpts=N/($fps*TB),format=yuv444p[dis]"
        if [[ $format == webp ]]; then
            ssim=$("$webp_frames" "$out" $fps $frames | ffmpeg -nostdin -hide_banner \
                -f rawvideo -pix_fmt rgba -s "$size" -r $fps -i - \
                -framerate $fps -i "$corpus/$scene/frames/%05d.png" -frames:v $frames \
                -lavfi "$dis;$ref;[dis][ref]ssim" -f null - 2>&1 |
                grep -o 'All:[0-9.]*' | cut -d: -f2)
        else
            ssim=$(ffmpeg -nostdin -hide_banner -i "$out" \
                -framerate $fps -i "$corpus/$scene/frames/%05d.png" -frames:v $frames \
                -lavfi "$dis;$ref;[dis][ref]ssim" -f null - 2>&1 |
                grep -o 'All:[0-9.]*' | cut -d: -f2)
        fi
        printf '%-8s %-5s %9.2f %12d %10s %7s\n' "$scene" "$format" "$seconds" "$bytes" "$size" "$ssim"
    done
done
