#!/usr/bin/env bash
# Installs what is missing, checks white space, commit subjects, module
# includes, formatting and clang-tidy, then builds and runs every suite: the
# Linux unit suites under ASan+UBSan, the App and host suites under
# ThreadSanitizer, the Windows suite under Wine, the fuzz targets briefly, the
# end-to-end suites and the wizard's browser tests. Stops at the first failing
# suite.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Tests talk to servers on 127.0.0.1 only; a proxy from the environment must
# never carry that traffic.
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost

# phase TITLE: starts a phase; each line says how long the run has taken so
# far, so a slow machine's log shows where the time goes.
phase() { printf '=== [%dm%02ds] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$1"; }

bash scripts/install-deps.sh
bash scripts/check-whitespace.sh
bash scripts/check-commit-subjects-test.sh
bash scripts/check-commit-subjects.sh
python3 scripts/check-includes.py
bash scripts/check-format.sh
bash scripts/tidy.sh

suite() {  # suite PRESET [TARGET...]
  phase "$1: configure and build"
  cmake --preset "$1" >/dev/null
  cmake --build "build/$1" -j "$jobs" ${2:+--target "${@:2}"}
}

# Every Linux suite runs on the sanitizer build, the end-to-end and browser
# suites included: a plain debug build for them alone would cost one more
# whole build and find nothing the sanitizer build does not.
suite linux-asan
phase "linux-asan: tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/linux-asan -j "$jobs" --output-on-failure
phase "judge: the clients' own readers on merged files"
python3 e2e/readers/judge.py build/linux-asan/src/program/quelto-setup

# Only the App and host suites run calls on many threads at once;
# ThreadSanitizer checks those.
phase "linux-tsan: App and host suites"
cmake --preset linux-tsan >/dev/null
cmake --build build/linux-tsan -j "$jobs" --target app_tests host_tests
TSAN_OPTIONS=halt_on_error=1 build/linux-tsan/app_tests
TSAN_OPTIONS=halt_on_error=1 build/linux-tsan/host_tests

suite windows
phase "windows: tests under Wine"
(
  source scripts/wine-prefix.sh
  trap wine_prefix_stop EXIT
  ctest --test-dir build/windows -j "$jobs" --output-on-failure
)

if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  suite fuzz fuzzers
  phase "fuzz: each target briefly"
  bash scripts/fuzz.sh "${QUELTO_FUZZ_SECONDS:-20}"
fi

phase "end-to-end: the sanitizer build and the Windows build under Wine"
E2E_RELAY_PRESET=linux-asan bash e2e/run.sh asan wine
phase "wizard: browser tests (sanitizer build)"
E2E_PRESET=linux-asan bash e2e/wizard/run.sh
phase "all suites passed"
