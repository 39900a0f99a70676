#!/usr/bin/env bash
# bash scripts/make-fuzz-seeds.sh OUT: writes the seed corpora of the fuzz targets into OUT/<target>/
# with the program's own writers (vp_fuzz_seeds of the "fuzz" build) and adds the update file
# lists, which only the server writes. Builds vp_fuzz_seeds when it is missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=${1:?usage: make-fuzz-seeds.sh OUT}

if [[ ! -x build-fuzz/fuzz/vp_fuzz_seeds ]]; then
    cmake --preset fuzz >/dev/null
    cmake --build build-fuzz --target vp_fuzz_seeds
fi
rm -rf "$out"
mkdir -p "$out"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/vp_fuzz_seeds "$out"

# File lists as the update server serves them.
mkdir -p "$out/filelist"
printf '%s' '[{"FILE":"vorplex","MD5":"0cc175b9c0f1b6a831c399e269772661"},{"FILE":"resources/logo.png","MD5":"92eb5ffee6ae2fec3ad71c777531578f"}]' >"$out/filelist/two.json"
printf '%s' '[]' >"$out/filelist/empty.json"
printf '%s' 'null' >"$out/filelist/null.json"
printf '%s\n' '[' '  {"FILE": "Game.ini", "MD5": "d41d8cd98f00b204e9800998ecf8427e"},' \
    '  {"FILE": "Game.ini", "MD5": null},' '  {"MD5": "4a8a08f09d37b73795649038408b5f33"}' ']' \
    >"$out/filelist/repeated.json"
printf '%s' '{"FILE":"vorplex"}' >"$out/filelist/object.json"
