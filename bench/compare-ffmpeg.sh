#!/usr/bin/env bash
# Times `vorplex-gif convert` against ffmpeg's two-pass palettegen + paletteuse (no dither) on the
# same 15-bit frames, both run through the same size rule down to the limit (1 MiB unless
# LIMIT_MEGA is set), and prints one table: wall times and their ratio, output sizes and the PSNR
# of each GIF against its source frames scaled to the GIF's size.
#   bash bench/compare-ffmpeg.sh [CASE...]     CASE = kind:seconds:fps, e.g. screen:60:12
# Default cases: screen, video and mix at 6 s / 8 fps and at 60 s / 12 fps (480x270).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
work=${BENCH_DIR:-$root/build/bench-data}
mega=${LIMIT_MEGA:-1}
limit=$((mega * 1048576))
mkdir -p "$work"

if [[ ! -x build/tools/vorplex-gif/vorplex-gif ]] || [[ -n "${BENCH_REBUILD:-}" ]]; then
    cmake --preset dev >/dev/null
    cmake --build build --target vorplex-gif >/dev/null
fi
tool=$root/build/tools/vorplex-gif/vorplex-gif

cases=("$@")
if [[ ${#cases[@]} -eq 0 ]]; then
    cases=(screen:6:8 video:6:8 mix:6:8 screen:60:12 video:60:12 mix:60:12)
fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The size rule of the conversion loop: scale = sqrt(limit / size) x 0.9 in single precision.
shrink() { # size boxW boxH -> "newW newH"
    awk -v s="$1" -v l="$limit" -v w="$2" -v h="$3" \
        'BEGIN { k = sqrt(l / s) * 0.9; printf "%d %d\n", int(w * k), int(h * k) }'
}
# The frame size fitted into a box, never enlarged, proportions kept.
fit() { # W H boxW boxH -> "w h"
    awk -v W="$1" -v H="$2" -v tw="$3" -v th="$4" 'BEGIN {
        w = W; h = H
        if (tw < w) { h = h * (tw / w); w = tw }
        if (th < h) { w = w * (th / h); h = th }
        printf "%d %d\n", int(w), int(h) }'
}

psnr() { # gif frames fps -> average PSNR
    local gif=$1 frames=$2 fps=$3 size
    size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$gif")
    # The bottom five lines hold vorplex-gif's playback bar; both GIFs are compared above them.
    local crop="crop=iw:ih-5:0:0"
    ffmpeg -nostdin -hide_banner -i "$gif" -framerate "$fps" -i "$frames/%05d.png" -lavfi \
        "[0:v]settb=1/$fps,setpts=N,format=rgb24,$crop[a];[1:v]scale=${size/x/:}:flags=bicubic,settb=1/$fps,setpts=N,format=rgb24,$crop[b];[a][b]psnr" \
        -f null - 2>&1 | sed -n 's/.*average:\([0-9.inf]*\).*/\1/p' | tail -n 1 |
        awk '{ if ($1 == "inf") print "inf"; else printf "%.2f\n", $1 }'
}

rows=()
for item in "${cases[@]}"; do
    IFS=: read -r kind seconds fps <<<"$item"
    name=$kind-${seconds}s-${fps}fps
    frames=$work/$name
    count=$((seconds * fps))
    if [[ $(find "$frames" -name '*.png' 2>/dev/null | wc -l) -ne $count ]]; then
        echo "making $name frames" >&2
        bash bench/make-frames.sh "$kind" "$seconds" "$fps" "$frames"
    fi
    clip=$work/$name.clip
    [[ -f $clip ]] || "$tool" pack --fps "$fps" "$clip" "$frames"/*.png
    read -r W H <<<"$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$frames/00001.png" | tr , ' ')"

    # Ours: the whole loop in one command; its first line is the first run.
    echo "converting $name with vorplex-gif" >&2
    start=$(now_ms)
    if [[ -x /usr/bin/time ]]; then
        /usr/bin/time -f '%M' -o "$work/$name.mem" \
            "$tool" convert --mega "$mega" "$clip" "$work/$name.ours.gif" >"$work/$name.runs"
    else # no GNU time: no peak memory
        echo 0 >"$work/$name.mem"
        "$tool" convert --mega "$mega" "$clip" "$work/$name.ours.gif" >"$work/$name.runs"
    fi
    ours_loop=$(($(now_ms) - start))
    ours_first=$(sed -n '1s/.* in \([0-9]*\) ms/\1/p' "$work/$name.runs")
    ours_runs=$(wc -l <"$work/$name.runs")
    ours_size=$(stat -c %s "$work/$name.ours.gif")
    ours_peak_kb=$(cat "$work/$name.mem")

    # ffmpeg: palettegen, then paletteuse, again with a smaller box while the file is too big.
    echo "converting $name with ffmpeg" >&2
    boxW=$W boxH=$H pass=0 ff_first=0
    start=$(now_ms)
    while :; do
        pass=$((pass + 1))
        read -r w h <<<"$(fit "$W" "$H" "$boxW" "$boxH")"
        scale=null
        [[ $w -ne $W || $h -ne $H ]] && scale="scale=$w:$h:flags=bicubic"
        pass_start=$(now_ms)
        ffmpeg -nostdin -loglevel error -y -framerate "$fps" -i "$frames/%05d.png" \
            -vf "$scale,palettegen=max_colors=255" "$work/$name.palette.png"
        ffmpeg -nostdin -loglevel error -y -framerate "$fps" -i "$frames/%05d.png" \
            -i "$work/$name.palette.png" -lavfi "[0:v]$scale[x];[x][1:v]paletteuse=dither=none" \
            "$work/$name.ffmpeg.gif"
        [[ $pass -eq 1 ]] && ff_first=$(($(now_ms) - pass_start))
        size=$(stat -c %s "$work/$name.ffmpeg.gif")
        ((size < limit)) && break
        read -r boxW boxH <<<"$(shrink "$size" "$boxW" "$boxH")"
        ((boxW > 0 && boxH > 0)) || break
    done
    ff_loop=$(($(now_ms) - start))
    ff_size=$(stat -c %s "$work/$name.ffmpeg.gif")

    echo "measuring PSNR of $name" >&2
    ours_psnr=$(psnr "$work/$name.ours.gif" "$frames" "$fps")
    ff_psnr=$(psnr "$work/$name.ffmpeg.gif" "$frames" "$fps")
    clip_bytes=$(stat -c %s "$clip")
    last_box=$(tail -n 1 "$work/$name.runs" | sed 's/.*box \([0-9x]*\).*/\1/')
    # Memory bound: 1.25 x frames x width x height x 5 bytes + the clip + 64 MB.
    bound_mb=$(awk -v n="$count" -v w="$W" -v h="$H" -v c="$clip_bytes" \
        'BEGIN { printf "%.0f", (1.25 * n * w * h * 5 + c) / 1048576 + 64 }')
    rows+=("$(printf '%-18s %5d %8d %8d %6.2f %9d %9d %6.2f %4d %4d %9s %9d %9d %6s %6s %6d %6d' \
        "$name" "$count" "$ours_first" "$ff_first" \
        "$(awk -v a="$ours_first" -v b="$ff_first" 'BEGIN { printf "%.2f", a / b }')" \
        "$ours_loop" "$ff_loop" \
        "$(awk -v a="$ours_loop" -v b="$ff_loop" 'BEGIN { printf "%.2f", a / b }')" \
        "$ours_runs" "$pass" "$last_box" "$ours_size" "$ff_size" "$ours_psnr" "$ff_psnr" \
        $((ours_peak_kb / 1024)) "$bound_mb")")
done

echo
echo "limit $limit bytes; times in ms (wall); ratio = vorplex-gif / ffmpeg; PSNR in dB against the"
echo "source frames scaled to each GIF's size, above the 5-line playback bar; peak = maximum RSS"
echo "of vorplex-gif convert in MB, bound = 1.25 x frames x w x h x 5 + clip + 64 MB"
printf '%-18s %5s %8s %8s %6s %9s %9s %6s %4s %4s %9s %9s %9s %6s %6s %6s %6s\n' \
    case frames run1 ff-pass1 ratio loop ff-loop ratio runs ff-p box bytes ff-bytes psnr ff-psnr peak bound
for row in "${rows[@]}"; do
    echo "$row"
done
