#!/usr/bin/env bash
# How long one command-line run takes, side by side, on the release build:
#   offline  a dry run for a Gemini key with all four clients, from the
#            options alone, on a home that already holds client files
#   online   the same dry run identified against the fake relay, which
#            answers at once on 127.0.0.1
# Each is run many times; the median is compared with its target, and so is
# --help (starting this program at all). Rows without a target show what
# starting any process (/bin/true) and node costs on the same machine at the
# same moment.
#   bash bench/cli_speed.sh [RUNS]      (default 200; uses hyperfine when present)
# Exits non-zero when a median misses its target. Not part of the test suites.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-200}

cmake --preset linux-release >/dev/null
cmake --build build/linux-release -j "${BENCH_JOBS:-8}" --target quelto-setup fake_relay >/dev/null
program=$root/build/linux-release/src/program/quelto-setup
key=sk-demo-0123456789abcdef

work=$(mktemp -d /tmp/quelto-bench.XXXXXX)
relay=
cleanup() {
  [ -n "$relay" ] && { kill "$relay" 2>/dev/null; wait "$relay" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT

home=$work/home
mkdir -p "$home"
cp -a e2e/fixtures/homes/populated/. "$home/"

"$root/build/linux-release/fake_relay" e2e/scenarios/gemini.json >"$work/relay.env" &
relay=$!
for _ in $(seq 100); do
  [ "$(grep -c '_BASE_URL=' "$work/relay.env")" = 2 ] && break
  sleep 0.05
done
mapfile -t relay_vars <"$work/relay.env"
[ ${#relay_vars[@]} = 2 ] || { echo "the fake relay did not start" >&2; exit 1; }

clients=gemini,antigravity,codex,pi
offline=(env "${relay_vars[@]}" "$program" --dry-run --offline --platform gemini --clients "$clients"
         --model gemini-2.5-pro --base http://127.0.0.1:9/v1 --catalog "$root/e2e/fixtures/codex-models.json"
         --key "$key" --home "$home")
baseline=(/bin/true)
node_empty=(node -e '')
help=("$program" --help)
online=(env "${relay_vars[@]}" "$program" --dry-run --clients "$clients" --key "$key" --home "$home")

# Both must work before they are timed.
for cmd in offline online; do
  declare -n c=$cmd
  "${c[@]}" >"$work/$cmd.out" 2>&1 || { echo "$cmd run failed:" >&2; cat "$work/$cmd.out" >&2; exit 1; }
  grep -q 'dry-run：没有写入任何文件' "$work/$cmd.out" || { echo "$cmd run printed no plan" >&2; exit 1; }
done

# median_ms NAME: runs the command RUNS times and prints the median in ms.
median_ms() {
  declare -n cmd=$1
  if command -v hyperfine >/dev/null; then
    local quoted
    quoted=$(printf '%q ' "${cmd[@]}")
    hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/$1.json" "$quoted" >/dev/null
    python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' \
      "$work/$1.json"
    return
  fi
  local i start end
  for i in 1 2 3 4 5; do "${cmd[@]}" >/dev/null 2>&1; done
  : >"$work/$1.times"
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    "${cmd[@]}" >/dev/null 2>&1
    end=$EPOCHREALTIME
    echo "$start $end" >>"$work/$1.times"
  done
  awk '{ printf "%.3f\n", ($2 - $1) * 1000 }' "$work/$1.times" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f\n", m }'
}

tool=loop; command -v hyperfine >/dev/null && tool=hyperfine
echo "quelto-setup dry runs, median of $runs runs each ($tool), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
status=0
report() {  # report NAME TARGET_MS|- LABEL
  local ms
  ms=$(median_ms "$1")
  if [ "$2" = - ]; then
    printf '  %-48s median %7s ms\n' "$3" "$ms"
    return
  fi
  local verdict=ok
  awk -v m="$ms" -v t="$2" 'BEGIN { exit !(m <= t) }' || { verdict=MISSED; status=1; }
  printf '  %-48s median %7s ms   target <= %3s ms   %s\n' "$3" "$ms" "$2" "$verdict"
}
report baseline - "starting a process (/bin/true)"
command -v node >/dev/null && report node_empty - "starting node (node -e '')"
report help 2 "quelto-setup --help"
report offline 5 "offline, gemini key, 4 clients, populated home"
report online 50 "online against the fake relay, same choice"
exit $status
