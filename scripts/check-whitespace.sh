#!/usr/bin/env bash
# Fails when a tracked text file has CRLF line endings or trailing white space.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
while IFS= read -r -d '' f; do
  # Fuzz seeds are inputs, and the Windows golden files the bytes a run
  # writes: both kept byte for byte (CRLF ones included).
  case "$f" in *.ico|*.png|third_party/*|fuzz/seeds/*|e2e/wizard/golden-wine/*) continue ;; esac
  if grep -Iq . "$f" 2>/dev/null; then
    if grep -n $'\r' "$f" >/dev/null; then echo "CRLF line endings: $f"; bad=1; fi
    if grep -nE '[[:blank:]]+$' "$f" | head -3 | sed "s|^|$f:|" | grep .; then bad=1; fi
  fi
done < <(git ls-files -z --cached --others --exclude-standard)
if [ "$bad" -ne 0 ]; then echo "whitespace check failed"; exit 1; fi
echo "whitespace check passed"
