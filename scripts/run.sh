#!/usr/bin/env bash
# Installs what is missing, builds the program and runs its main job against
# a loopback fake of the service (demo key sk-demo-0123456789abcdef), in a
# throwaway home folder seeded with a few existing client files. Nothing
# outside that folder changes.
#
#   bash scripts/run.sh          the wizard: in an app window when a display
#                                is available, else the URL to open; serves
#                                until the window closes or Ctrl-C
#   bash scripts/run.sh --cli    the command line: a dry run, the write with
#                                backup, a look at what was written, the
#                                restore (extra arguments go to the dry run
#                                and the write, say --clients ...)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=wizard
if [ "${1:-}" = --cli ]; then mode=cli; shift; fi

bash scripts/install-deps.sh
cmake --preset linux-release >/dev/null
cmake --build build/linux-release -j "$(nproc)" --target quelto-setup fake_relay

program=$PWD/build/linux-release/src/program/quelto-setup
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

if [ "$mode" = wizard ]; then
  echo
  echo "demo key (paste it into step 1): $key"
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then
      # Chromium refuses to run as root without --no-sandbox; the program
      # finds this wrapper first on PATH and starts it in app mode.
      wrap=$(mktemp -d)
      for b in chromium chromium-browser google-chrome; do
        real=$(command -v "$b" || true)
        [ -n "$real" ] && printf '#!/bin/sh\nexec %s --no-sandbox "$@"\n' "$real" >"$wrap/$b" && chmod +x "$wrap/$b"
      done
      export PATH="$wrap:$PATH"
    fi
    echo "opening the wizard window; close it to end"
    HOME=$home "$program" || true
  else
    echo "no display here: open the address below in a browser on this computer"
    echo "(the program ends 5 seconds after the page is closed, or on Ctrl-C)"
    HOME=$home QUELTO_SETUP_BROWSER=none "$program" || true
  fi
  echo
  echo "files in the throwaway home now:"
  (cd "$home" && find . -type f | LC_ALL=C sort | sed 's|^\./|  |')
  echo "throwaway home (kept for a look): $home"
  exit 0
fi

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
