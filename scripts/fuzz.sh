#!/usr/bin/env bash
# Runs every libFuzzer target of build/fuzz for the given number of seconds
# (default 30), each from its own corpus folder under build/fuzz/corpus, as
# many at once as there are cores. Fails when a target finds a crash, a leak
# or a hang, and then prints the target's report and the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
slots=$(nproc)
shopt -s nullglob

# run_target BIN: one target's run; its log and exit code land beside it.
run_target() {
  local bin=$1 name corpus seeds
  name=$(basename "$bin")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/${name%_fuzz}
  local dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  rm -f build/fuzz/"$name"-*  # inputs a previous run found
  local status=0
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$name-" "${dirs[@]}" >"build/fuzz/$name.log" 2>&1 || status=$?
  echo "$status" >"build/fuzz/$name.status"
}

targets=()
for bin in build/fuzz/fuzz/*_fuzz; do
  [ -x "$bin" ] && targets+=("$bin")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets built"
  exit 0
fi
echo "${#targets[@]} targets for ${seconds}s each, $slots at a time"
for bin in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  run_target "$bin" &
done
wait

failed=0
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  status=$(cat "build/fuzz/$name.status")
  echo "--- $name"
  if [ "$status" -eq 0 ]; then
    tail -4 "build/fuzz/$name.log"
    continue
  fi
  failed=$status
  echo "$name failed with exit code $status; its report:"
  { grep -v -E '^#[0-9]+' "build/fuzz/$name.log" || true; } | tail -80
  for artifact in build/fuzz/"$name"-*; do
    [ -f "$artifact" ] || continue
    echo "--- input $artifact (base64):"
    base64 "$artifact" | head -40
  done
done
exit "$failed"
