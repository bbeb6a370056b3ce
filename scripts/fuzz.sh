#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz and runs each on its corpus for a given time:
#   scripts/fuzz.sh [seconds per target] [target...]
# Defaults: 60 seconds, every target (bmp xfile assembler shader shader_device registry).
# FUZZ_PARALLEL=<n> runs n targets at a time (default 1); FUZZ_BUILD=<folder> uses another build
# folder than build-fuzz. Each target's corpus grows from run to run in <folder>/corpus/<target>;
# it starts from the generated seeds (<folder>/seeds) and the committed inputs of
# tests/fuzz/corpus/<target>, which are all run first. A crash, hang, leak or sanitizer report is
# kept in <folder>/findings/<target>/ and makes the script fail; <folder>/executions/<target>
# counts the executions of all runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(bmp xfile assembler shader shader_device registry)
parallel=${FUZZ_PARALLEL:-1}
out=${FUZZ_BUILD:-build-fuzz}
case "$out" in /*) ;; *) out="$root/$out" ;; esac

scripts/setup.sh
CC=clang-14 CXX=clang++-14 scripts/build.sh "$out" -DDULMEX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Seeds made by the project: generated files, the committed media and the shader sources.
rm -rf "$out/seeds"
"$out/tests/fuzz/make_seeds" "$root" "$out/seeds"
cp media/*.bmp "$out/seeds/bmp/"
cp media/*.x "$out/seeds/xfile/"
mkdir -p "$out/seeds/assembler"
cp Shader/*.vsh Shader/*.psh "$out/seeds/assembler/"

run_one() {
    local t=$1
    local dict=tests/fuzz/dict/$t.dict
    [ "$t" = shader_device ] && dict=tests/fuzz/dict/shader.dict
    # The committed media are large; mutations of a smaller prefix reach the same code faster.
    local maxlen=0
    case "$t" in bmp|xfile) maxlen=65536 ;; esac
    mkdir -p "$out/corpus/$t" "$out/findings/$t" "$out/logs" "$out/executions" tests/fuzz/corpus/$t
    local log="$out/logs/$t.log" status=0
    "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -max_len="$maxlen" -dict="$dict" -artifact_prefix="$out/findings/$t/" \
        "$out/corpus/$t" "$out/seeds/$t" "tests/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    runs=${runs:-0}
    local total=$(( $(cat "$out/executions/$t" 2>/dev/null || echo 0) + runs ))
    echo "$total" >"$out/executions/$t"
    if [ "$status" -ne 0 ]; then
        echo "fuzz $t: FAILED after $runs executions (exit $status); see $log and $out/findings/$t/"
        grep -m3 -E "ERROR:|runtime error|check failed|SUMMARY" "$log" | sed 's/^/    /' || true
        return 1
    fi
    echo "fuzz $t: $runs executions in ${seconds} s, no finding ($total in all runs of this build folder)"
}

failed=0
if [ "$parallel" -le 1 ]; then
    for t in "${targets[@]}"; do run_one "$t" || failed=1; done
else
    running=0
    for t in "${targets[@]}"; do
        if [ "$running" -ge "$parallel" ]; then
            wait -n || failed=1
            running=$((running - 1))
        fi
        run_one "$t" &
        running=$((running + 1))
    done
    while [ "$running" -gt 0 ]; do
        wait -n || failed=1
        running=$((running - 1))
    done
fi
exit "$failed"
