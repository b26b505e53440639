#!/usr/bin/env bash
# Source this file: prepares a headless 64-bit Wine prefix for the Windows
# test suite in build/windows/wineprefix (or in QUELTO_WINE_PREFIX, for a
# suite that needs a prefix of its own), exports its environment and starts
# one persistent wineserver (each test process then starts in ~0.06 s).
# Call wine_prefix_stop when done.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${QUELTO_WINE_PREFIX:-$here/build/windows/wineprefix}"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

wine_prefix_stop() { wineserver -k >/dev/null 2>&1 || true; }

if [ ! -f "$WINEPREFIX/.quelto-ready" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1
  wine winecfg /v win10 </dev/null >/dev/null 2>&1
  browser="$here/scripts/wine-browser-record.sh"
  regfile=$(mktemp --suffix=.reg)
  winbrowser=$(printf '%s' "$browser" | sed 's/\\/\\\\/g')
  cat > "$regfile" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]
"Graphics"="null"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]
"Debugger"=""

[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]
"Browsers"="$winbrowser"
REG
  wine reg import "$regfile" </dev/null >/dev/null 2>&1
  rm -f "$regfile"
  # Wine links some user folders to the Linux home; tests must never reach it.
  user_dir=$(ls -d "$WINEPREFIX/drive_c/users/"* 2>/dev/null | grep -v '/Public$' | head -1)
  if [ -n "$user_dir" ]; then
    for d in Desktop Documents Downloads Music Pictures Videos; do
      if [ -L "$user_dir/$d" ]; then rm -f "$user_dir/$d"; mkdir -p "$user_dir/$d"; fi
    done
  fi
  wineserver -w
  touch "$WINEPREFIX/.quelto-ready"
fi

wineserver -k >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
