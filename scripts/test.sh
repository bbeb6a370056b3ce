#!/usr/bin/env bash
# Sets up, checks that the C++ sources are laid out as .clang-format says, builds and runs every
# test; then does the same under AddressSanitizer and UndefinedBehaviorSanitizer in a build folder
# of its own; then runs each fuzz target for 20 seconds on its corpus (scripts/fuzz.sh). Every stage runs even after an earlier one failed, and
# the run ends with a summary: each configuration's build and its tests passed and failed, each
# fuzz target's result, the total time. The exit status is 1 when anything failed.
# JOBS=<n> limits the parallel compile jobs (default: the build tool's choice) and tests (default:
# one per processor).
# Passing tests print nothing; a failing one prints its output. Every test's output is kept in
# <build folder>/Testing/Temporary/LastTest.log.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh || exit 1
jobs=${JOBS:-$(nproc)}
started=$(date +%s)
failed=0
summary=()
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run_tests <name> <build folder> [CMake arguments...]: builds the folder, runs its tests and adds
# one line to the summary.
run_tests() {
    local name=$1 dir=$2
    shift 2
    local build=ok
    scripts/build.sh "$dir" "$@" || { build=FAILED; failed=1; }
    local log="$scratch/$name.log" status=0
    # The start and the result line of each passing test are left out; failures, their output and
    # ctest's totals stay.
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$log" |
        grep -v -E '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$'
    status=${PIPESTATUS[0]}
    local totals
    totals=$(sed -n -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$log" | tail -n 1)
    if [ -z "$totals" ]; then
        summary+=("$name: build $build, no test results (ctest exit $status)")
        failed=1
        return
    fi
    local bad=${totals% *} all=${totals#* }
    summary+=("$name: build $build, $((all - bad)) tests passed, $bad failed")
    [ "$status" -ne 0 ] || [ "$bad" -ne 0 ] && failed=1
    return 0
}

# The layout check: clang-format reports each place that differs from .clang-format.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    sources() { git ls-files -z '*.cpp' '*.h'; }
else
    sources() { find platform framework demos tools tests bench -name '*.cpp' -print0 -o -name '*.h' -print0; }
fi
if ! command -v clang-format-14 >/dev/null 2>&1; then
    summary+=("layout: FAILED, clang-format-14 is not installed (scripts/setup.sh installs it)")
    failed=1
elif sources | xargs -0 clang-format-14 --dry-run --Werror 2>"$scratch/format.log"; then
    summary+=("layout: every C++ file as .clang-format lays it out")
else
    head -n 40 "$scratch/format.log"
    summary+=("layout: FAILED, $(grep -c 'error:' "$scratch/format.log") places differ from .clang-format (clang-format-14 -i on the files named above mends them)")
    failed=1
fi

run_tests normal build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_tests sanitizers build-asan -DDULMEX_SANITIZE=ON -DDULMEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug

fuzz_status=0
scripts/fuzz.sh 20 2>&1 | tee "$scratch/fuzz.log"
fuzz_status=${PIPESTATUS[0]}
mapfile -t fuzz_lines < <(grep -E '^fuzz [a-z_]+:' "$scratch/fuzz.log")
if [ ${#fuzz_lines[@]} -eq 0 ]; then
    summary+=("fuzz: no target ran (scripts/fuzz.sh exit $fuzz_status)")
else
    summary+=("${fuzz_lines[@]}")
fi
[ "$fuzz_status" -ne 0 ] && failed=1

elapsed=$(( $(date +%s) - started ))
echo
echo "== test summary =="
printf '%s\n' "${summary[@]}"
printf 'total time: %d min %02d s\n' $((elapsed / 60)) $((elapsed % 60))
if [ "$failed" -ne 0 ]; then
    echo "result: FAILED"
    exit 1
fi
echo "result: all passed"
