#!/usr/bin/env bash
# Installs what is missing, builds the program and runs its main job against
# a loopback fake of the service, in a throwaway home folder seeded with a
# few existing client files: a dry run, the write with backup, a look at
# what was written, and the restore. Nothing outside that folder changes.
# Extra arguments go to the dry run and the write (say --clients ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux-release >/dev/null
cmake --build build/linux-release -j "$(nproc)" --target quelto-setup fake_relay

program=build/linux-release/src/program/quelto-setup
key=sk-demo-0123456789abcdef   # the demo scenario's key; the fake relay refuses others
home=$(mktemp -d /tmp/quelto-home.XXXXXX)
cp -a e2e/fixtures/homes/populated/. "$home/"

vars=$(mktemp)
build/linux-release/fake_relay e2e/scenarios/demo.json >"$vars" &
relay=$!
trap 'kill "$relay" 2>/dev/null; wait "$relay" 2>/dev/null; rm -f "$vars"' EXIT
for _ in $(seq 100); do
  [ "$(grep -c '_BASE_URL=http://127.0.0.1:' "$vars")" = 2 ] && break
  sleep 0.05
done
[ "$(grep -c '_BASE_URL=http://127.0.0.1:' "$vars")" = 2 ] || { echo "the fake relay did not start" >&2; exit 1; }
# Both lines point at the fake relay on 127.0.0.1.
while IFS= read -r line; do export "${line?}"; done <"$vars"
echo "fake relay on ${QUELTO_SETUP_DEFAULT_BASE_URL%/default/v1}"
echo "throwaway home: $home"

run() {
  echo
  local shown="$*"
  echo "\$ quelto-setup ${shown//$key/sk-demo-…} --home $home"
  "$program" "$@" --home "$home"
}

run --dry-run --key "$key" "$@"
run --apply --key "$key" "$@"

echo
echo "files in the throwaway home now:"
(cd "$home" && find . -type f | LC_ALL=C sort | sed 's|^\./|  |')
echo
echo "$home/.codex/config.toml (merged: the comments and the MCP server stay):"
sed 's/^/  | /' "$home/.codex/config.toml"

run --restore
echo
echo "after the restore, .codex/config.toml is the original again:"
sed 's/^/  | /' "$home/.codex/config.toml"
echo
echo "throwaway home (kept for a look): $home"
