#!/usr/bin/env bash
# MergeOnboarding against node on the same large .claude.json, in one run:
# node's JSON.parse + JSON.stringify(x, null, 2) is the reference for reading
# and re-writing a whole state file. Ours is timed as the planner runs it
# (EditOnboarding: the member edited in place when the file is in the
# writer's layout) and through the tree (any other file). Prints the times
# (best of the runs for node, mean of 5 for ours), the ratios and the peak
# RSS figures. The whole command line is compared by claude_json_process.py.
#
# usage: bench/claude_json_compare.sh [FILE] [SIZE_MB]
#   FILE defaults to build/bench/claude.json, made with claude_json_gen.py
#   (SIZE_MB, default 100) when missing. Needs build/linux-release
#   (cmake --preset linux-release && cmake --build build/linux-release --target claude_json_bench).
set -euo pipefail
cd "$(dirname "$0")/.."
file=${1:-build/bench/claude.json}
size=${2:-100}
bench=build/linux-release/bench/claude_json_bench
[ -x "$bench" ] || { echo "build $bench first" >&2; exit 2; }
if [ ! -f "$file" ]; then
  mkdir -p "$(dirname "$file")"
  python3 bench/claude_json_gen.py "$file" "$size"
fi
mb=$(( $(stat -c %s "$file") / 1048576 ))

ours_json=$(mktemp)
trap 'rm -f "$ours_json" "$ours_json.rss"' EXIT
# ours NAME: mean time in ms and peak RSS in MB of the benchmark NAME.
ours() {
  CLAUDE_JSON_BENCH_FILE="$file" /usr/bin/time -f "%M" -o "$ours_json.rss" \
    "$bench" --benchmark_filter="^$1/" --benchmark_format=json >"$ours_json"
  python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print(round(b["real_time"]))' "$ours_json"
  echo $(( $(cat "$ours_json.rss") / 1024 ))
}
read -r -d '' edit_ms edit_rss < <(ours BM_EditOnboarding) || true
read -r -d '' tree_ms tree_rss < <(ours BM_MergeOnboardingTree) || true

node_out=$(/usr/bin/time -f "rss %M" node -e '
const fs = require("fs");
const text = fs.readFileSync(process.argv[1], "utf8");
let best = Infinity;
for (let i = 0; i < 3; i++) {
  const t0 = performance.now();
  const out = JSON.stringify(JSON.parse(text), null, 2);
  best = Math.min(best, performance.now() - t0);
  if (out.length === 0) process.exit(1);
}
console.log("ms " + Math.round(best));
' "$file" 2>&1)
node_ms=$(echo "$node_out" | awk '/^ms /{print $2}')
node_rss=$(( $(echo "$node_out" | awk '/^rss /{print $2}') / 1024 ))

ratio() { python3 -c "print(round($1/$2,3))"; }
echo "file: $file (${mb} MB), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
echo "EditOnboarding (in place):  ${edit_ms} ms, peak RSS ${edit_rss} MB, ratio $(ratio "$edit_ms" "$node_ms")  (target <= 0.1)"
echo "through the tree:           ${tree_ms} ms, peak RSS ${tree_rss} MB, ratio $(ratio "$tree_ms" "$node_ms")"
echo "node parse+stringify:       ${node_ms} ms, peak RSS ${node_rss} MB"
