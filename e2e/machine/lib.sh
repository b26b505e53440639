# Shared helpers of the real-machine suite (sourced by e2e/machine/run.sh).
# Each theme script adds cases with `machine_case NAME FUNCTION`; a case
# builds a throwaway home, runs the real program and checks what it left:
# bytes, links, modes, owners and printed lines. A check that fails records
# a problem; the case fails when it has any.
#
# Set by run.sh: platform (linux, asan or wine), program, work (scratch).

KEY=sk-demo-0123456789abcdef
# An offline run needs no relay: the Claude Code files, key and address
# come from the options alone.
OFFLINE_CLAUDE=(--offline --platform anthropic --base http://127.0.0.1:9/v1 --key "$KEY" --clients claude)

# The environment names no client folder and no key: only --home counts.
clear_vars=(QUELTO_KEY= CODEX_HOME= CLAUDE_CONFIG_DIR= GEMINI_CLI_HOME= PI_CODING_AGENT_DIR= LOCALAPPDATA=)

machine_passed=0
machine_failed=0
machine_skipped=0
problems=()

# machine_case NAME FUNCTION: runs FUNCTION with a fresh home in $home.
machine_case() {
  local name=$1 fn=$2
  # MACHINE_ONLY=PATTERN runs only the cases whose names match.
  # shellcheck disable=SC2053
  [ -z "${MACHINE_ONLY:-}" ] || [[ $name == $MACHINE_ONLY ]] || return 0
  problems=()
  skip_reason=
  home=$work/$platform/${name//\//-}
  rm -rf "$home"
  mkdir -p "$home"
  out=$home.out
  "$fn"
  if [ -n "$skip_reason" ]; then
    machine_skipped=$((machine_skipped + 1))
    echo "skip  $platform $name ($skip_reason)"
  elif print_outcome "$platform" "$name" "$out" 40 "${problems[@]}"; then
    machine_passed=$((machine_passed + 1))
  else
    machine_failed=$((machine_failed + 1))
  fi
}

# skip REASON: the case does not apply here (checked before any run).
skip() { skip_reason=$1; }

problem() { problems+=("$*"); }

# run_cli [--as UID] WANT_RC ARGS...: (WANT_RC "any" takes every exit code) runs the program on $home with ARGS
# (--home added) and a timeout; its printed lines end up in $out. With --as
# the run is made as that user and group (setpriv), as a user would.
run_cli() {
  local -a as=()
  if [ "$1" = --as ]; then
    as=(setpriv --reuid "$2" --regid "$2" --clear-groups)
    shift 2
  fi
  local want=$1; shift
  local rc
  if [ "$platform" = wine ]; then
    timeout 60 env "${clear_vars[@]}" wine "$program" "$@" --home "$(host_path "$home")" >"$out" 2>"$out.err" </dev/null
    rc=$?
  else
    timeout 60 env HOME="$work/real-home" "${clear_vars[@]}" "${as[@]}" "$program" "$@" --home "$home" \
      >"$out" 2>"$out.err" </dev/null
    rc=$?
  fi
  [ "$rc" = 124 ] && problem "the program did not end within 60 s: $*"
  [ "$want" = any ] || [ "$rc" = "$want" ] || problem "exit code $rc, want $want: $*"
  if grep -qF -- "$KEY" "$out"; then problem "the key shows in clear"; fi
}

# expect_printed TEXT: a printed line contains TEXT (paths as the program spells them).
expect_printed() {
  grep -qF -- "$1" "$out" || problem "printed no line with: $1"
}

# expect_file PATH BYTES: the file holds exactly BYTES.
expect_file() {
  if [ ! -f "$1" ]; then
    problem "$1 is missing"
  elif ! cmp -s "$1" <(printf '%s' "$2"); then
    problem "$1 holds other bytes:"$'\n'"$(diff <(printf '%s\n' "$2") "$1" | head -10)"
  fi
}

# keep PATH: remembers the file's present bytes for expect_kept.
keep() {
  mkdir -p "$home.kept"
  cp "$1" "$home.kept/$(printf '%s' "$1" | sha256sum | cut -c1-16)"
}

# expect_kept PATH [COPY]: PATH (or the file COPY) holds the bytes PATH had at keep.
expect_kept() {
  local kept=$home.kept/$(printf '%s' "$1" | sha256sum | cut -c1-16) file=${2:-$1}
  if [ ! -f "$file" ]; then
    problem "$file is missing"
  elif ! cmp -s "$kept" "$file"; then
    problem "$file differs from what $1 held:"$'\n'"$(diff "$kept" "$file" | head -10)"
  fi
}

# expect_contains PATH TEXT: the file exists and contains TEXT.
expect_contains() {
  [ -f "$1" ] && grep -qF -- "$2" "$1" || problem "$1 does not contain $2"
}

expect_missing() {
  [ ! -e "$1" ] && [ ! -L "$1" ] || problem "$1 should not exist"
}

# expect_link PATH TARGET: PATH is still a symbolic link, to TARGET as written.
expect_link() {
  if [ ! -L "$1" ]; then
    problem "$1 is no longer a link"
  elif [ "$(readlink "$1")" != "$2" ]; then
    problem "$1 points to $(readlink "$1"), want $2"
  fi
}

# expect_mode PATH MODE: octal permission bits, for example 640.
expect_mode() {
  local got
  got=$(stat -c %a "$1" 2>/dev/null)
  [ "$got" = "$2" ] || problem "$1 has mode ${got:-none}, want $2"
}

# expect_owner PATH UID:GID
expect_owner() {
  local got
  got=$(stat -c %u:%g "$1" 2>/dev/null)
  [ "$got" = "$2" ] || problem "$1 belongs to ${got:-nobody}, want $2"
}

# expect_all_owned DIR UID: everything under DIR, DIR too, belongs to UID.
expect_all_owned() {
  local others
  others=$(find "$1" ! -uid "$2" 2>/dev/null | head -5)
  [ -z "$others" ] || problem "not owned by $2:"$'\n'"$others"
}

# backup_copy NAME: the newest backup folder's copy NAME.
backup_copy() {
  local dir
  dir=$(ls -1d "$home/.quelto-setup/backups/"*/ 2>/dev/null | LC_ALL=C sort | tail -1)
  printf '%s%s' "$dir" "$1"
}
