#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmark comparison need, when any
# is missing. clang and clang-format are held at 14: the fuzzer runtime is that version's, and the
# layout check's verdict depends on the formatter's version.
set -euo pipefail

PACKAGES=(cmake ninja-build g++ clang-14 pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev
          fonts-liberation2 libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev clang-format-14
          python3)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    echo "setup: install them with your package manager, then run this command again." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q || true
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
