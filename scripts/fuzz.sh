#!/usr/bin/env bash
# bash scripts/fuzz.sh [--fresh] [SECONDS] [TARGET...]
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), writes their seed corpora with the program's own writers and runs
# each target SECONDS seconds (default 60), one after the other, at the lowest CPU priority.
# Targets: clip thumbnails ini gif convert filelist signedlist (default: all). The corpus grows in
# build-fuzz/corpus/TARGET across runs; with --fresh each target starts from its seeds and the
# inputs of fuzz/regressions/TARGET only (the test command's short run). A finding is kept in
# build-fuzz/findings/TARGET/ and makes the command fail once every target has run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fresh=0
if [[ ${1:-} == --fresh ]]; then
    fresh=1
    shift
fi
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]} > 0)) || targets=(clip thumbnails ini gif convert filelist signedlist)

cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target vp_fuzzers
scripts/make-fuzz-seeds.sh build-fuzz/seeds

# Leaks fail the run like any other finding; a finding stops the target at once.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
summary=()
for target in "${targets[@]}"; do
    binary=build-fuzz/fuzz/fuzz_$target
    [[ -x $binary ]] || { echo "no fuzz target $target" >&2; exit 2; }
    corpus=build-fuzz/corpus/$target
    ((fresh)) && rm -rf "$corpus"
    findings=build-fuzz/findings/$target
    mkdir -p "$corpus" "$findings"
    inputs=("$corpus" "build-fuzz/seeds/$target")
    [[ -d fuzz/regressions/$target ]] && inputs+=("fuzz/regressions/$target")
    log=build-fuzz/findings/$target.log
    echo "== fuzz_$target for ${seconds} s"
    status=0
    nice -n 19 "$binary" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${inputs[@]}" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if ((status != 0)); then
        failed+=("$target")
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*check failed|.*runtime error|artifact_prefix|Test unit written)' "$log" | head -20 >&2 || true
        summary+=("$(printf '%-12s %12s runs  FINDING (log: %s)' "$target" "${runs:-?}" "$log")")
    else
        summary+=("$(printf '%-12s %12s runs  no finding' "$target" "${runs:-?}")")
    fi
done

echo "== fuzz summary (${seconds} s per target)"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]} > 0)); then
    echo "findings in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
    exit 1
fi
