#!/usr/bin/env bash
# bash scripts/make-fuzz-seeds.sh OUT: writes the seed corpora of the fuzz targets into OUT/<target>/
# with the program's own writers (vp_fuzz_seeds of the "fuzz" build) and adds the update file
# lists and their signatures, which only the server writes. Builds vp_fuzz_seeds when it is missing.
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
printf '%s' '[{"FILE":"Config.ini","MD5":"1"},{"FILE":"gif/a.gif","MD5":"2"},{"FILE":"GIF./b","MD5":"3"},{"FILE":"Vorplex.ini","MD5":"4"},{"FILE":"a/../temp/x","MD5":"5"},{"FILE":"bin/vorplex","MD5":"6"}]' \
    >"$out/filelist/refused.json"

# The same lists with their signature: a first byte that is odd has the fuzz target sign the list
# with its own key; an even one is followed by the 64 bytes of a signature as served.
mkdir -p "$out/signedlist"
for list in "$out"/filelist/*.json; do
    name=$(basename "$list" .json)
    { printf '\001'; cat "$list"; } >"$out/signedlist/$name-signed.bin"
    { printf '\000'; head -c 64 /dev/zero; cat "$list"; } >"$out/signedlist/$name-forged.bin"
done
