#!/usr/bin/env bash
# Configures and builds one build folder:
#   scripts/build.sh [--target <name>] [folder] [extra CMake arguments...]
# Everything is built, or with --target only that target and what it needs.
# JOBS=<n> limits the parallel compile jobs (default: the build tool's choice).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=()
if [ "${1:-}" = "--target" ]; then
    target=(--target "${2:?--target needs a name}")
    shift 2
fi
dir=${1:-build}
shift || true
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" ${JOBS:+-j "$JOBS"} "${target[@]}"
