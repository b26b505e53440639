#!/usr/bin/env bash
# Runs clang-tidy-16 with the repository's .clang-tidy over the Linux sources
# (not the tests, not the win32/ folders) and fails on any finding. The compile commands
# come from the fuzz preset's configuration: clang-16 with the flags it needs
# for this code; nothing is built. Runs one clang-tidy per processor.
#
#   bash scripts/tidy.sh [FILE...]     default: every non-test source
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-tidy-16 >/dev/null || { echo "clang-tidy-16 is missing: run scripts/install-deps.sh"; exit 1; }
cmake --preset fuzz >/dev/null
if [ $# -eq 0 ]; then
  mapfile -t files < <(find src -name '*.cpp' ! -name '*_test.cpp' ! -path '*/win32/*' ! -path 'src/toml/*' | sort)
else
  files=("$@")
fi
echo "clang-tidy-16 over ${#files[@]} files"
# A finding makes clang-tidy, and so xargs, fail. The command-line macro the
# compile commands need for <expected> is reported as redefined: not ours.
status=0
out=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 4 -P "$(nproc)" clang-tidy-16 -p build/fuzz --quiet --header-filter="$PWD/src/" \
    --warnings-as-errors='*,-clang-diagnostic-macro-redefined' 2>/dev/null) || status=$?
grep -v -e "'__cpp_concepts' macro redefined" -e '^note: previous definition is here$' <<<"$out" || true
if [ "$status" -ne 0 ]; then
  echo "clang-tidy: findings above"
  exit 1
fi
echo "clang-tidy: no findings"
