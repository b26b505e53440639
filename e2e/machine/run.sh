#!/usr/bin/env bash
# The real-machine suite: situations of real machines (links made by dotfile
# managers, a run as root on a user's home, read-only files, pipes and
# devices where files should be) set up in throwaway homes, the real program
# run on them, and what it left checked byte by byte. One script per theme
# (e2e/machine/*.sh besides run.sh and lib.sh); cases that need root run only
# as root.
#
#   bash e2e/machine/run.sh [linux] [asan] [wine]     (none named: linux)
#   E2E_KEEP=1 ...                                    keep the scratch folder
#   MACHINE_ONLY='restore/*' ...                      only the cases named so
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
machine=$root/e2e/machine
export LC_ALL=C.UTF-8

platforms=("$@")
[ ${#platforms[@]} -eq 0 ] && platforms=(linux)

work=$(mktemp -d /tmp/quelto-machine.XXXXXX)
# The throwaway homes may belong to another user; they must reach them.
chmod 755 "$work"
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && declare -F wine_prefix_stop >/dev/null && wine_prefix_stop
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# shellcheck source=e2e/common.sh
source "$root/e2e/common.sh"
# shellcheck source=e2e/machine/lib.sh
source "$machine/lib.sh"


setup_platform() {
  case $platform in
    linux) build linux-debug quelto-setup && program=$root/build/linux-debug/src/program/quelto-setup ;;
    asan)
      build linux-asan quelto-setup && program=$root/build/linux-asan/src/program/quelto-setup
      export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
      ;;
    wine)
      command -v wine >/dev/null || { echo "wine is not installed" >&2; return 1; }
      build windows quelto-setup || return 1
      program=$root/build/windows/src/program/quelto-setup.exe
      wine_setup
      ;;
    *) echo "unknown platform $platform" >&2; return 1 ;;
  esac
}

for platform in "${platforms[@]}"; do
  echo "=== real machine: $platform"
  mkdir -p "$work/$platform" "$work/real-home"
  chmod 755 "$work/$platform"
  if ! setup_platform; then
    machine_failed=$((machine_failed + 1))
    echo "FAIL  $platform setup"
    continue
  fi
  for theme in "$machine"/*.sh; do
    case $(basename "$theme") in run.sh | lib.sh) continue ;; esac
    # shellcheck source=/dev/null
    source "$theme"
  done
  [ "$platform" = wine ] && wine_prefix_stop
done
echo "real machine: $machine_passed passed, $machine_failed failed, $machine_skipped skipped"
[ "$machine_failed" -eq 0 ]
