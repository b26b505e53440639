#!/usr/bin/env bash
# Runs every libFuzzer target of build/fuzz for the given number of seconds
# (default 30), each from its own corpus folder under build/fuzz/corpus.
# Fails when a target finds a crash, a leak or a hang.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shopt -s nullglob
found=0
for bin in build/fuzz/fuzz/*_fuzz; do
  [ -x "$bin" ] || continue
  found=1
  name=$(basename "$bin")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/${name%_fuzz}
  dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  echo "--- $name for ${seconds}s"
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$name-" "${dirs[@]}" 2>&1 | tail -4
done
[ "$found" -eq 1 ] || echo "no fuzz targets built"
