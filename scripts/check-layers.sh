#!/usr/bin/env bash
# Fails when a folder of the program includes a folder above it. The folders, lowest first; each
# may include the ones before it and never one after it, so the include graph has no circle.
# tools/, tests/, bench/ and fuzz/ stand above them all and may include anything.
# With --counts it prints how often each folder includes each other folder.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

layers=(platform toolkit gifmaking settings recording library web update app)
declare -A rank
for i in "${!layers[@]}"; do
    rank[${layers[$i]}]=$i
done

# "folder included-folder file" for every include of another top-level folder.
edges=$(git ls-files -- "${layers[@]/%//*.h}" "${layers[@]/%//*.cpp}" |
    xargs grep -H -E '^#include "[a-z]+/' |
    sed -E 's|^([a-z]+)/([^:]*):#include "([a-z]+)/.*|\1 \3 \1/\2|' |
    awk '$1 != $2')

if [[ ${1:-} == --counts ]]; then
    awk '{print $1 " -> " $2}' <<<"$edges" | sort | uniq -c
    exit 0
fi

status=0
while read -r from to file; do
    [[ -n $from ]] || continue
    if [[ -z ${rank[$to]:-} ]]; then
        echo "$file includes $to/, which is not a folder of the program" >&2
        status=1
    elif ((rank[$to] > rank[$from])); then
        echo "$file: $from/ includes $to/, a folder above it (order: ${layers[*]})" >&2
        status=1
    fi
done <<<"$edges"
exit $status
