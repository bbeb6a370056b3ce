#!/usr/bin/env bash
# Sets up, builds and runs one program from the repository root: scripts/run.sh [program]
# The programs open media/ and Shader/ relative to the current directory.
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
exe=""
[ -d build/demos ] && exe=$(find build/demos -type f -name "$name" -perm -u+x 2>/dev/null | head -n 1)
if [ -z "$exe" ]; then
    echo "run: $name is not built yet (no executable named $name under build/demos)" >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: no display; $name runs headless (nothing is shown; Ctrl+C ends it)" >&2
fi
exec "$exe"
