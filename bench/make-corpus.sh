#!/usr/bin/env bash
# Makes the peer benchmark's corpus: five 1920 x 1080 screen recordings at 10 frames a second,
# painted by vp_bench_make_corpus from fixed fonts and seeded random numbers (the same bytes on
# every run of the same build):
#   code     an editor scrolling one line a frame, 10 s
#   desktop  a window dragged about, menus opening, 10 s
#   typing   a page on which characters appear, 10 s
#   video    a player window showing a panning landscape, 10 s
#   mix      30 s switching between the four
# For each NAME it leaves in CORPUS_DIR (default /work/corpus, outside the repository):
#   NAME.clip               15-bit records, as a recording writes them (for vorplex-gif convert)
#   NAME/frames/%05d.png    the same frames in 24-bit colour (for the other tools and the scorer)
#   NAME.mkv                the same frames again in one file, FFV1 in RGB, lossless (for tools
#                           that want a video; the bench gives ffmpeg the PNGs, which it decodes
#                           faster)
# and SHA256SUMS over all of them.
#   bash bench/make-corpus.sh [NAME...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=${CORPUS_DIR:-/work/corpus}
names=("$@")
[[ ${#names[@]} -gt 0 ]] || names=(code desktop typing video mix)

cmake --build build --target vp_bench_make_corpus >/dev/null
mkdir -p "$out"
build/bench/vp_bench_make_corpus --threads "${CORPUS_THREADS:-6}" "$out" "${names[@]}" 2>/dev/null
for name in "${names[@]}"; do
    ffmpeg -nostdin -loglevel error -y -framerate 10 -i "$out/$name/frames/%05d.png" \
        -c:v ffv1 -level 3 -pix_fmt bgr0 -g 1 -threads 4 "$out/$name.mkv"
done
(cd "$out" && find . -name '*.clip' -o -name '*.png' | sort | xargs sha256sum >SHA256SUMS)
echo "corpus in $out"
