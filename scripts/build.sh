#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [folder] [extra CMake arguments...]
# JOBS=<n> limits the parallel compile jobs (default: the build tool's choice).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" ${JOBS:+-j "$JOBS"}
