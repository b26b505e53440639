#!/usr/bin/env bash
# Installs what is missing, builds the program and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux-release >/dev/null
cmake --build build/linux-release -j "$(nproc)" --target quelto-setup
home=$(mktemp -d)
echo "throwaway home: $home"
build/linux-release/src/program/quelto-setup --help --home "$home" "$@"
