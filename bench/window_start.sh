#!/usr/bin/env bash
# How long the window host takes to be ready: from the program's start in
# window mode to the page's URL printed on standard output, with
# QUELTO_SETUP_BROWSER=none (no browser is started), on the release build.
# Each run gets a fresh throwaway home; the program is ended once the URL is
# read. A row for --help shows what starting this program costs at all.
#   bash bench/window_start.sh [RUNS] [TARGET_MS]     (default 30 runs, 50 ms)
# Exits non-zero when the median misses the target. Not part of the test suites.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-30}
target=${2:-50}

cmake --preset linux-release >/dev/null
cmake --build build/linux-release -j "${BENCH_JOBS:-8}" --target quelto-setup >/dev/null
program=$root/build/linux-release/src/program/quelto-setup

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$program" "$work" "$runs" "$target" <<'PY'
import os, statistics, subprocess, sys, time

program, work, runs, target = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])

def env_for(i):
    home = os.path.join(work, "home%d" % i)
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUELTO_")}
    env.update(HOME=home, QUELTO_SETUP_BROWSER="none")
    return env

def url_time(i):
    start = time.perf_counter()
    p = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env_for(i))
    line = p.stdout.readline()
    took = (time.perf_counter() - start) * 1000
    p.kill()
    p.wait()
    if not line.startswith(b"http://127.0.0.1:") or b"/#" not in line:
        err = p.stderr.read().decode(errors="replace")
        sys.exit("no URL on standard output: %r %s" % (line, err))
    return took

def help_time(i):
    start = time.perf_counter()
    subprocess.run([program, "--help"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env_for(i))
    return (time.perf_counter() - start) * 1000

url_time(-1)  # warm the file cache
urls = [url_time(i) for i in range(runs)]
helps = [help_time(i) for i in range(runs)]
print("%-28s %8s %8s %8s %8s" % ("", "median", "min", "max", "target"))
print("%-28s %6.1fms %6.1fms %6.1fms %6.0fms" % ("start to URL printed", statistics.median(urls), min(urls), max(urls), target))
print("%-28s %6.1fms %6.1fms %6.1fms %8s" % ("--help (process start)", statistics.median(helps), min(helps), max(helps), "-"))
sys.exit(0 if statistics.median(urls) <= target else 1)
PY
