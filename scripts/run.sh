#!/usr/bin/env bash
# Sets up, builds and runs one program from the repository root: scripts/run.sh [program]
# Only the program and what it links are built (scripts/test.sh builds everything). The programs
# open media/ and Shader/ relative to the current directory.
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
if [ "$name" = "dulmex62-release" ]; then
    # The Release configuration reads the compiled-shader files that a run of dulmex62 writes.
    # A file older than its source holds a shader from before the source's last change.
    missing=()
    for base in 06_v_diffDot3Pix 06_p_diff 06_p_diffDot3 06_p_diffDot314; do
        src=Shader/$base.psh
        [ -f "$src" ] || src=Shader/$base.vsh
        [ -f "Shader/$base.bin" ] && ! [ "$src" -nt "Shader/$base.bin" ] || missing+=("Shader/$base.bin")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "run: dulmex62-release creates its shaders from compiled-shader files only, and these are missing or older than their sources: ${missing[*]}" >&2
        echo "run: run 'scripts/run.sh dulmex62' first (it writes them), then 'scripts/run.sh dulmex62-release'" >&2
        exit 1
    fi
fi
scripts/setup.sh
scripts/build.sh --target "$name" build
exe=""
[ -d build/demos ] && exe=$(find build/demos -type f -name "$name" -perm -u+x 2>/dev/null | head -n 1)
if [ -z "$exe" ]; then
    echo "run: $name is not built yet (no executable named $name under build/demos)" >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if [ -n "${PLATFORM_EXIT_AFTER_FRAMES:-}" ]; then
        echo "run: no display; $name runs headless for $PLATFORM_EXIT_AFTER_FRAMES frames" >&2
    else
        echo "run: no display; $name runs headless (nothing is shown; Ctrl+C ends it)" >&2
    fi
fi
exec "$exe"
