# Helpers shared by the end-to-end suites (sourced by e2e/run.sh and
# e2e/machine/run.sh). Needs: root (the repository) and platform (linux, asan
# or wine).

# build PRESET TARGET...: configures the preset the first time, then builds
# the targets quietly.
build() {
  local preset=$1
  shift
  if [ ! -f "$root/build/$preset/build.ninja" ]; then
    (cd "$root" && cmake --preset "$preset" >/dev/null) || return 1
  fi
  cmake --build "$root/build/$preset" -j "${E2E_JOBS:-8}" --target "$@" >/dev/null || return 1
}

# host_path PATH: the path as the program under test spells it.
host_path() {
  if [ "$platform" = wine ]; then
    local p=${1//\//\\}
    printf 'Z:%s' "$p"
  else
    printf '%s' "$1"
  fi
}

# wine_setup: starts the suite's own Wine prefix and sets wine_home (the
# prefix's user folder). The program, a GUI-subsystem program, writes to a
# redirected standard output as the Linux build does.
wine_setup() {
  # shellcheck source=/dev/null
  source "$root/scripts/wine-prefix.sh"
  wine_home=$(ls -d "$WINEPREFIX/drive_c/users/"* | grep -v '/Public$' | head -1)
}

# print_outcome PLATFORM NAME OUT_FILE LINES [PROBLEM...]: prints "ok" for a
# case without problems; otherwise "FAIL", each problem, and the first LINES
# lines of OUT_FILE. Returns 1 when the case failed.
print_outcome() {
  local platform=$1 name=$2 out=$3 lines=$4
  shift 4
  if [ $# -eq 0 ]; then
    echo "ok    $platform $name"
    return 0
  fi
  echo "FAIL  $platform $name"
  local p
  for p in "$@"; do printf '%s\n' "$p" | sed 's/^/      /'; done
  [ -f "$out" ] && sed 's/^/      | /' "$out" | head -"$lines"
  return 1
}
