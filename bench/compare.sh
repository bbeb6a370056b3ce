#!/usr/bin/env bash
# Frames per second of our device and of the llvmpipe anchor, side by side, in one run:
#   bench/compare.sh [rounds]        (default 3 rounds; the table shows the median of the rounds)
# Dulmex9's per-pixel path draws with back faces culled and is compared with the anchor's default
# scene; the programs that draw with culling off are compared with the anchor's --no-cull scene.
# Within a round the measurements alternate, ours then the anchor's, thread count by thread
# count, so that the load of a shared machine falls on both alike.
# Settings: BUILD (build folder, default build), PROGRAMS (default: all seven), THREADS (default
# "1 4 8 <cores>"), SECONDS_EACH (time of one measurement, default 1), STARTUP_RUNS (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
rounds=${1:-3}
cores=$(nproc)
threads=${THREADS:-"1 4 8 $cores"}
seconds=${SECONDS_EACH:-1}
programs=${PROGRAMS:-"dulmex9 dulmex8 dulmex7 dulmex62 dulmex62-release dulmex62s dulmex61"}
anchor_dir=${ANCHOR_DIR:-$root/../shared/anchors/llvmpipe}
[ -d "$anchor_dir" ] || anchor_dir=/work/shared/anchors/llvmpipe
startup_runs=${STARTUP_RUNS:-5}

"$root/scripts/setup.sh"
for p in $programs; do
    exe="$build/bench/bench_${p//-/_}"
    [ -x "$exe" ] || { echo "compare: $exe is missing (scripts/build.sh $build)" >&2; exit 1; }
done
[ -x "$build/demos/dulmex9" ] || { echo "compare: $build/demos/dulmex9 is missing" >&2; exit 1; }

out=$(mktemp -d /tmp/compare-XXXXXX)
trap 'rm -rf "$out"' EXIT
results="$out/results.txt"   # lines: <what> <threads> <fps>

ours() {   # program threads -> fps of its per-pixel path
    local exe="$build/bench/bench_${1//-/_}"
    "$exe" --benchmark_filter="^BM_Frame/per_pixel/$2/" --benchmark_min_time="$seconds" \
        --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print(b[0]["fps"] if b else "nan")'
}

anchor() {   # threads [--no-cull] -> fps
    THREADS=$1 sh "$anchor_dir/run.sh" --seconds "$seconds" --frames 50 ${2:-} 2>/dev/null |
        sed -n 's/^llvmpipe .*fps=\([0-9.]*\).*/\1/p'
}

sh "$anchor_dir/run.sh" --frames 1 --seconds 0 >/dev/null 2>&1 || true   # builds the anchor once
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $cores cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq 1 "$rounds"); do
    for t in $threads; do
        echo "dulmex9 $t $(ours dulmex9 "$t")" >>"$results"
        echo "anchor $t $(anchor "$t")" >>"$results"
        echo "anchor-nocull $t $(anchor "$t" --no-cull)" >>"$results"
        for p in $programs; do
            [ "$p" = dulmex9 ] && continue
            echo "$p $t $(ours "$p" "$t")" >>"$results"
        done
    done
    echo "round $r of $rounds done (load average $(cut -d' ' -f1-3 /proc/loadavg))" >&2
done

# Start-up: the process from exec to its first presented frame and exit, headless.
work="$out/work"
mkdir -p "$work/Shader"
cp -r "$root/media" "$work/media"
cp "$root"/Shader/*.vsh "$root"/Shader/*.psh "$work/Shader/"
for i in $(seq 1 "$startup_runs"); do
    t0=$(date +%s%N)
    (cd "$work" && PLATFORM_HEADLESS=1 PLATFORM_EXIT_AFTER_FRAMES=1 PLATFORM_REGISTRY_FILE="$work/registry.txt" \
        "$build/demos/dulmex9" >/dev/null 2>&1) || true
    t1=$(date +%s%N)
    echo "startup 0 $(( (t1 - t0) / 1000 ))" >>"$results"   # microseconds
done

python3 - "$results" "$threads" "$programs" <<'EOF'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if len(l.split()) == 3]
threads = sys.argv[2].split()
programs = sys.argv[3].split()
def med(what, t):
    v = [float(r[2]) for r in rows if r[0] == what and r[1] == t and r[2] != "nan"]
    return (statistics.median(v), min(v), max(v), len(v)) if v else None
def cell(what, t):
    m = med(what, t)
    return "n/a" if not m else f"{m[0]:.0f} ({m[1]:.0f}-{m[2]:.0f})"
print()
print("frames per second, median of rounds (lowest-highest); 800 x 600")
print("| scene | " + " | ".join(f"{t} threads" for t in threads) + " |")
print("|---|" + "---|" * len(threads))
print("| llvmpipe, back faces culled | " + " | ".join(cell("anchor", t) for t in threads) + " |")
print("| dulmex9 per-pixel (culled) | " + " | ".join(cell("dulmex9", t) for t in threads) + " |")
print("| llvmpipe --no-cull | " + " | ".join(cell("anchor-nocull", t) for t in threads) + " |")
for p in programs:
    if p != "dulmex9":
        print(f"| {p} per-pixel (no culling) | " + " | ".join(cell(p, t) for t in threads) + " |")
print()
print("ours / llvmpipe (medians):")
for p in programs:
    ref = "anchor" if p == "dulmex9" else "anchor-nocull"
    ratios = []
    for t in threads:
        a, b = med(p, t), med(ref, t)
        ratios.append(f"{t}: {b and a and a[0] / b[0]:.2f}" if a and b else f"{t}: n/a")
    print(f"  {p:17s} " + ", ".join(ratios))
s = [float(r[2]) / 1000 for r in rows if r[0] == "startup"]
if s:
    print(f"\nstart-up of dulmex9 to its first presented frame (process, headless): median {statistics.median(s):.0f} ms over {len(s)} runs")
EOF
