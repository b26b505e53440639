#!/usr/bin/env bash
# Fails when the subject of a commit made after the base commit is longer
# than the 72 characters CONTRIBUTING sets, counted in characters (UTF-8),
# not bytes. The history up to the base already holds longer subjects, and
# landed history is never rewritten, so only what came after it is checked.
# Passes with one line saying why it checked nothing where git is missing,
# the tree is not a git checkout (an exported tree), or the base is not in
# its history (a shallow clone).
#
#   bash scripts/check-commit-subjects.sh [REPOSITORY [BASE]]
#     default: the repository this script is in, and the base below
# Uses bash's own character count and no program but git, so that it runs
# where git alone is missing.
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[ "$here" = "${BASH_SOURCE[0]}" ] && here=.
repo=${1:-$here/..}
# The last commit before this check existed.
base=${2:-b76a00fe7199d0ef41e3709bce160790ed31357a}
limit=72
# ${#subject} counts characters only in a UTF-8 locale.
export LC_ALL=C.UTF-8

if ! command -v git >/dev/null 2>&1; then
  echo "commit subjects: git is not installed, nothing checked"
  exit 0
fi
if ! git -C "$repo" rev-parse --git-dir >/dev/null 2>&1; then
  echo "commit subjects: not a git checkout, nothing checked"
  exit 0
fi
if ! git -C "$repo" cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "commit subjects: the base commit ${base:0:7} is not in this history (a shallow clone?), nothing checked"
  exit 0
fi

# Read whole first, so that a failing git fails the check.
log=$(git -C "$repo" log --format='%h %s' "$base..HEAD")
checked=0
long=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  hash=${line%% *}
  subject=${line#* }
  checked=$((checked + 1))
  if [ "${#subject}" -gt "$limit" ]; then
    long=$((long + 1))
    echo "commit $hash: subject of ${#subject} characters (at most $limit): $subject"
  fi
done <<<"$log"

if [ "$long" -gt 0 ]; then
  echo "commit subjects: $long of $checked after ${base:0:7} longer than $limit characters (reword them before they land)"
  exit 1
fi
echo "commit subjects: $checked after ${base:0:7}, none longer than $limit characters"
