#!/usr/bin/env bash
# Tests scripts/check-commit-subjects.sh against throwaway repositories in a
# temporary folder: the limit in characters at its edge, subjects before the
# base left alone, and the trees it cannot check (a shallow clone, a folder
# that is no checkout, no git at all) passed with one line.
set -euo pipefail
if ! command -v git >/dev/null 2>&1; then
  echo "check-commit-subjects: its tests need git, not run"
  exit 0
fi
check="$(cd "${BASH_SOURCE[0]%/*}" && pwd)/check-commit-subjects.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Git reads no configuration of this machine's and looks no higher than the
# temporary folder; the caller's locale must not matter to the count.
export HOME="$tmp" GIT_CONFIG_NOSYSTEM=1 GIT_CEILING_DIRECTORIES="$tmp" LC_ALL=C
failures=0

# expect WANT_RC TEXT -- COMMAND...: runs COMMAND; fails the test unless it
# exits with WANT_RC and prints TEXT.
expect() {
  local want=$1 text=$2
  shift 3
  local out rc=0
  out=$("$@" 2>&1) || rc=$?
  if [ "$rc" -ne "$want" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL: $* exited $rc (want $want), printed:"
    printf '%s\n' "$out" | sed 's/^/  /'
    echo "  (want it to say: $text)"
    failures=$((failures + 1))
  fi
}

repeat() { # repeat TEXT COUNT
  local out='' i
  for ((i = 0; i < $2; i++)); do out+=$1; done
  printf '%s' "$out"
}

repo="$tmp/repo"
git init -q -b main "$repo"
commit() { git -C "$repo" -c user.name=test -c user.email=test@example.invalid commit -q --allow-empty -m "$1"; }
commit "$(repeat x 80)"
base=$(git -C "$repo" rev-parse HEAD)
commit "$(repeat a 72)"
# 72 characters of three bytes each: 216 bytes.
commit "$(repeat 改 72)"
expect 0 "2 after ${base:0:7}, none longer than 72" -- bash "$check" "$repo" "$base"

commit "$(repeat b 73)"
long=$(git -C "$repo" rev-parse --short HEAD)
expect 1 "commit $long: subject of 73 characters" -- bash "$check" "$repo" "$base"
expect 1 "1 of 3 after ${base:0:7} longer than 72" -- bash "$check" "$repo" "$base"

git clone -q --depth 1 "file://$repo" "$tmp/shallow"
expect 0 "not in this history" -- bash "$check" "$tmp/shallow" "$base"

mkdir "$tmp/exported"
expect 0 "not a git checkout" -- bash "$check" "$tmp/exported" "$base"

mkdir "$tmp/no-git"
expect 0 "git is not installed" -- env PATH="$tmp/no-git" "$BASH" "$check" "$repo" "$base"

if [ "$failures" -gt 0 ]; then
  echo "check-commit-subjects: $failures case(s) failed"
  exit 1
fi
echo "check-commit-subjects: its tests passed"
