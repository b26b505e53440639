#!/usr/bin/env bash
# Runs every libFuzzer target of build/fuzz for the given number of seconds
# (default 30), each from its own corpus folder under build/fuzz/corpus.
# Fails when a target finds a crash, a leak or a hang, and then prints the
# target's report and the input that caused it.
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
  log=build/fuzz/$name.log
  rm -f build/fuzz/"$name"-*  # inputs a previous run found
  echo "--- $name for ${seconds}s"
  status=0
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$name-" "${dirs[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name failed with exit code $status; its report:"
    grep -v -E '^#[0-9]+' "$log" | tail -80
    for artifact in build/fuzz/"$name"-*; do
      [ -f "$artifact" ] || continue
      echo "--- input $artifact (base64):"
      base64 "$artifact" | head -40
    done
    exit "$status"
  fi
  tail -4 "$log"
done
[ "$found" -eq 1 ] || echo "no fuzz targets built"
