#!/usr/bin/env bash
# The peer benchmark: for each recording of the corpus (bench/make-corpus.sh) and each size
# target of 1, 2 and 3 MiB, the best GIF strictly below the target from
#   ours       vorplex-gif convert --mega N (its own size loop, all passes timed together)
#   ours-best  the same with --best, when this build's vorplex-gif offers the flag
#   ffmpeg     palettegen, then paletteuse (its defaults; lanczos scaling), at the largest width
#              that fits
#   ffmpeg-nd  the same with paletteuse=dither=none (no error diffusion, which screens favour)
#   gifski     gifski -Q 30, at the largest width that fits
#   gifsicle   gifsicle -O3 --lossy=30 over ffmpeg's GIF, at the largest width that fits
# each judged by vp_bench_score_gif as a chat shows it (960 x 540 luma, SSIM and PSNR against the
# 24-bit source frames), with its bytes, the share of the target it fills, its wall time and peak
# memory (/usr/bin/time). For the peers the width is found by a search (a probe, secant steps on
# log bytes over log width, then halving the bracket down to 2 % of the width); time and memory
# are those of the one run at the chosen width (for gifsicle: ffmpeg's run plus its own).
# Every peer reads the PNG frames: ffmpeg decodes them on several threads, several times faster
# than the FFV1 file, so its times are not a decoder's. A GIF at a given width does not depend on the target, so each peer's runs are kept by width
# and shared between the targets.
#
#   bash bench/peer-bench.sh
#   CLIPS="code mix" MEGAS=1 TOOLS="ours ffmpeg" bash bench/peer-bench.sh
#
# Nothing is installed into the system: a peer that is missing is reported "skipped: not
# installed". gifski is the binary of the npm package `gifski` (pinned version), installed with
# npm into the scratch folder and run only when its SHA-256 is the one recorded below. The scratch
# folder (BENCH_SCRATCH, default ~/.cache/vorplex-bench) holds every GIF made and the tables; the
# corpus is read from CORPUS_DIR (default /work/corpus) and made there when missing. It is a
# benchmark: it measures and never gates a test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
corpus=${CORPUS_DIR:-/work/corpus}
scratch=${BENCH_SCRATCH:-$HOME/.cache/vorplex-bench}
read -r -a clips <<<"${CLIPS:-code desktop typing video mix}"
read -r -a megas <<<"${MEGAS:-1 2 3}"
read -r -a tools <<<"${TOOLS:-ours ours-best ffmpeg ffmpeg-nd gifski gifsicle}"
fps=10
gifski_version=1.7.1
gifski_sha256=c58e39ba068f6afe1303e572a7e00b03f8a199ab937b4cd9f83edf098c787510

mkdir -p "$scratch/out"
cmake --build build --target vorplex-gif vp_bench_score_gif vp_bench_make_corpus >/dev/null
vorplex_gif=$root/build/tools/vorplex-gif/vorplex-gif
score=$root/build/bench/vp_bench_score_gif
for clip in "${clips[@]}"; do
    [[ -f $corpus/$clip.clip && -f $corpus/$clip/frames/00001.png ]] ||
        CORPUS_DIR=$corpus bash bench/make-corpus.sh "$clip"
done

# Which tools can run here; the reason for each that cannot.
declare -A skipped
if ! "$vorplex_gif" --help 2>&1 | grep -q -- '--best'; then
    skipped[ours-best]="skipped: this vorplex-gif has no --best"
fi
if ! command -v ffmpeg >/dev/null; then
    skipped[ffmpeg]="skipped: not installed"
    skipped[ffmpeg-nd]="skipped: not installed"
fi
if ! command -v gifsicle >/dev/null; then
    skipped[gifsicle]="skipped: not installed"
elif ! command -v ffmpeg >/dev/null; then
    skipped[gifsicle]="skipped: needs ffmpeg"
fi
gifski=$scratch/gifski/node_modules/gifski/bin/debian/gifski
if [[ ! -x $gifski ]] && command -v npm >/dev/null; then
    echo "installing gifski $gifski_version with npm into $scratch/gifski" >&2
    mkdir -p "$scratch/gifski"
    npm install --prefix "$scratch/gifski" --ignore-scripts --no-audit --no-fund \
        "gifski@$gifski_version" >&2 || true
fi
if [[ ! -x $gifski ]]; then
    skipped[gifski]="skipped: not installed (needs npm)"
elif [[ $(sha256sum "$gifski" | cut -d' ' -f1) != "$gifski_sha256" ]]; then
    skipped[gifski]="skipped: $gifski is not the binary this script checked (SHA-256 differs)"
fi

# Runs a command under /usr/bin/time; leaves "seconds peakKB" in the file named first.
timed() {
    local into=$1
    shift
    /usr/bin/time -f '%e %M' -o "$into" "$@"
}

# Two runs one after the other: their times add up, the peak is the larger one.
add_times() { # time-file time-file
    awk 'NR == FNR { t = $1; m = $2; next } { printf "%.2f %d\n", t + $1, (m > $2 ? m : $2) }' "$1" "$2"
}

# Makes one peer's GIF of a clip at a width (kept by width), prints its size in bytes.
make_at() { # tool clip width
    local tool=$1 clip=$2 width=$3
    local dir=$scratch/out/$clip
    local gif=$dir/$tool-$width.gif frames=$corpus/$clip/frames
    mkdir -p "$dir"
    if [[ ! -s $gif || ! -s $gif.time ]]; then
        local scale=null
        ((width < 1920)) && scale="scale=$width:-2:flags=lanczos"
        case $tool in
        ffmpeg | ffmpeg-nd)
            local use=paletteuse
            [[ $tool == ffmpeg-nd ]] && use=paletteuse=dither=none
            # Two runs, as its documentation shows: one filter graph with both would hold every
            # frame until the palette is known.
            local input=(-nostdin -loglevel error -y -framerate "$fps" -i "$frames/%05d.png")
            timed "$gif.pass1" ffmpeg "${input[@]}" -vf "$scale,palettegen" "$gif.palette.png"
            timed "$gif.pass2" ffmpeg "${input[@]}" -i "$gif.palette.png" \
                -lavfi "[0:v]$scale[x];[x][1:v]$use" "$gif"
            add_times "$gif.pass1" "$gif.pass2" >"$gif.time"
            ;;
        gifski)
            timed "$gif.time" "$gifski" -Q 30 --fps "$fps" -W "$width" -q -o "$gif" "$frames/"*.png
            ;;
        gifsicle)
            make_at ffmpeg "$clip" "$width" >/dev/null
            timed "$gif.own" gifsicle -O3 --lossy=30 "$dir/ffmpeg-$width.gif" -o "$gif"
            add_times "$dir/ffmpeg-$width.gif.time" "$gif.own" >"$gif.time"
            ;;
        esac
    fi
    stat -c %s "$gif"
}

# The largest width (even, 16 to 1920) at which the tool's GIF is below the limit; prints
# "width runs", width 0 when even the smallest is too big.
search_width() { # tool clip limit
    local tool=$1 clip=$2 limit=$3
    local lo=0 lo_bytes=0 hi=1922 hi_bytes=0 width=480 bytes runs=0
    while ((runs < 12)); do
        bytes=$(make_at "$tool" "$clip" "$width")
        runs=$((runs + 1))
        if ((bytes < limit)); then
            lo=$width lo_bytes=$bytes
        else
            hi=$width hi_bytes=$bytes
        fi
        ((lo == 1920)) && break
        local tolerance=$(((lo * 2 / 100 > 8) ? lo * 2 / 100 : 8))
        ((hi - lo <= tolerance)) && break
        # Secant on log bytes over log width through the bracket's ends (or from the one point
        # with bytes ~ width^1.5), aimed just below the limit, kept inside the bracket.
        width=$(awk -v lo="$lo" -v lb="$lo_bytes" -v hi="$hi" -v hb="$hi_bytes" -v l="$limit" \
            -v tol="$tolerance" 'BEGIN {
            t = log(l * 0.99)
            if (lo > 0 && hi <= 1920) w = exp(log(lo) + (t - log(lb)) * (log(hi) - log(lo)) / (log(hb) - log(lb)))
            else if (lo > 0) w = exp(log(lo) + (t - log(lb)) / 1.5)
            else w = exp(log(hi) + (t - log(hb)) / 1.5)
            if (w > 1920) w = 1920
            if (w < 16) w = 16
            # Stay a tolerance inside the bracket so that each run narrows it.
            if (w < lo + tol) w = lo + tol
            if (hi <= 1920 && w > hi - tol) w = hi - tol
            if (hi - lo <= 2 * tol) w = (lo + hi) / 2
            w = 2 * int(w / 2)
            if (w <= lo) w = lo + 2
            if (w >= hi) w = hi - 2
            print w }')
        ((width < 16)) && break
    done
    echo "$lo $runs"
}

rows=()
row() { # clip mega tool width bytes limit ssim psnr seconds peakKB note
    rows+=("$(awk -v c="$1" -v m="$2" -v t="$3" -v w="$4" -v b="$5" -v l="$6" -v s="$7" \
        -v p="$8" -v sec="$9" -v kb="${10}" -v n="${11}" 'BEGIN {
        printf "%-8s %4s  %-9s %5s %9s %6.1f%% %7s %6s %7s %7s  %s\n", c, m " MiB", t, w, b,
            100 * b / l, s, p, sec, int(kb / 1024), n }')")
    echo "${rows[-1]}" >&2
}

for mega in "${megas[@]}"; do
    limit=$((mega << 20))
    for clip in "${clips[@]}"; do
        for tool in "${tools[@]}"; do
            if [[ -n ${skipped[$tool]:-} ]]; then
                rows+=("$(printf '%-8s %4s  %-9s %s' "$clip" "$mega MiB" "$tool" "${skipped[$tool]}")")
                continue
            fi
            echo "$clip at $mega MiB: $tool" >&2
            note=""
            case $tool in
            ours | ours-best)
                gif=$scratch/out/$clip/$tool-$mega.gif
                mkdir -p "$scratch/out/$clip"
                flags=(--mega "$mega")
                [[ $tool == ours-best ]] && flags+=(--best)
                rm -f "$gif"
                if ! timed "$gif.time" "$vorplex_gif" convert "${flags[@]}" "$corpus/$clip.clip" \
                    "$gif" >"$gif.runs" || [[ ! -s $gif ]]; then
                    rows+=("$(printf '%-8s %4s  %-9s %s' "$clip" "$mega MiB" "$tool" "failed")")
                    continue
                fi
                note="$(wc -l <"$gif.runs") passes"
                ;;
            *)
                read -r width runs <<<"$(search_width "$tool" "$clip" "$limit")"
                if ((width == 0)); then
                    rows+=("$(printf '%-8s %4s  %-9s %s' "$clip" "$mega MiB" "$tool" "nothing fits")")
                    continue
                fi
                gif=$scratch/out/$clip/$tool-$width.gif
                note="$runs widths tried"
                ;;
            esac
            bytes=$(stat -c %s "$gif")
            read -r seconds peak <"$gif.time"
            read -r _ ssim _ psnr _ _ _ size _ _ <<<"$("$score" --fps "$fps" "$gif" "$corpus/$clip/frames")"
            row "$clip" "$mega" "$tool" "${size%x*}" "$bytes" "$limit" "$ssim" "$psnr" "$seconds" \
                "$peak" "$note"
        done
    done
done

table=$scratch/peer-bench-$(date +%Y%m%d-%H%M%S).txt
{
    echo "Best GIF strictly below each target; SSIM and PSNR (dB) on luma at 960 x 540 against the"
    echo "24-bit source, above the playback bar's band; fill = bytes / target; time = wall seconds"
    echo "of the chosen run (ours: the whole size loop); peak = maximum resident memory in MB."
    printf '%-8s %6s  %-9s %5s %9s %7s %7s %6s %7s %7s  %s\n' clip target tool width bytes fill \
        ssim psnr time peak note
    printf '%s\n' "${rows[@]}"
} | tee "$table"
echo "table kept in $table; GIFs in $scratch/out" >&2
