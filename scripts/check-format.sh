#!/usr/bin/env bash
# Fails when a C++ file of the repository (tracked, or new and not ignored)
# differs from what clang-format-16 makes of it with .clang-format, or a file
# of the page or of the JavaScript suites from what prettier (its version in
# scripts/page-format/package-lock.json) makes of it with .prettierrc.json.
# Fix with:
#   bash scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-16 >/dev/null || { echo "clang-format-16 is missing: run scripts/install-deps.sh"; exit 1; }
prettier=scripts/page-format/node_modules/.bin/prettier
[ -x "$prettier" ] || { echo "prettier is missing: run scripts/install-deps.sh"; exit 1; }
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp' '*.h' | grep -v '^third_party/')
mapfile -t pages < <(git ls-files --cached --others --exclude-standard '*.js' '*.mjs' '*.css' '*.html' |
  grep -v -e '^third_party/' -e '/node_modules/')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format-16 -i
  "$prettier" --log-level warn --write "${pages[@]}"
  echo "formatted ${#files[@]} C++ files and ${#pages[@]} page and script files"
  exit 0
fi
if ! "$prettier" --log-level warn --check "${pages[@]}"; then
  echo "format check failed: run bash scripts/check-format.sh --fix"
  exit 1
fi
# --dry-run -Werror names each line that would change.
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format-16 --dry-run -Werror 2>&1 |
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  sed 's/^/not clang-format-16 clean: /' <<<"$bad"
  echo "format check failed: run bash scripts/check-format.sh --fix"
  exit 1
fi
echo "format check passed (${#files[@]} C++ files, ${#pages[@]} page and script files)"
