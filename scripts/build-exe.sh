#!/usr/bin/env bash
# Builds the program our users run: quelto-setup.exe for 64-bit Windows,
# cross-compiled with mingw-w64, statically linked and stripped, into dist/
# (ready to copy to a Windows computer and double-click).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build build/windows -j "$(nproc)" --target quelto-setup
mkdir -p dist
cp build/windows/src/program/quelto-setup.exe dist/quelto-setup.exe
ls -l dist/quelto-setup.exe
