#!/usr/bin/env bash
# Sets up, builds and runs one program from the repository root: scripts/run.sh [program]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
programs=(dulmex9 dulmex8 dulmex7 dulmex62 dulmex62-release dulmex62s dulmex61)
name=${1:-dulmex9}
known=0
for p in "${programs[@]}"; do [ "$p" = "$name" ] && known=1; done
if [ $known -eq 0 ]; then
    echo "run: unknown program '$name'; choose one of: ${programs[*]}" >&2
    exit 2
fi
scripts/setup.sh
scripts/build.sh build
exe="build/demos/$name"
if [ ! -x "$exe" ]; then
    echo "run: $name is not built yet ($exe is missing)" >&2
    exit 1
fi
exec "$exe"
