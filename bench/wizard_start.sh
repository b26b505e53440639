#!/usr/bin/env bash
# How long the wizard takes to be usable: from the program's start to step 1
# rendered with the key field focused, in headless Chromium (the browser is
# already running, as the browser tests have it), on the release build.
#   bash bench/wizard_start.sh [RUNS] [TARGET_MS]     (default 10 runs, 1000 ms)
# Exits non-zero when the median misses the target. Not part of the test suites.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset linux-release >/dev/null
cmake --build build/linux-release -j "${BENCH_JOBS:-8}" --target quelto-setup fake_relay >/dev/null
[ -d e2e/wizard/node_modules/playwright-core ] || bash scripts/install-deps.sh
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
QUELTO_SETUP_PROGRAM=$root/build/linux-release/src/program/quelto-setup \
FAKE_RELAY=$root/build/linux-release/fake_relay \
  node e2e/wizard/start-bench.mjs "${1:-10}" "${2:-1000}"
