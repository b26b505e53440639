#!/usr/bin/env bash
# End-to-end suites: runs the real quelto-setup against the loopback fake
# relay in throwaway home folders, once for the Linux build and once for the
# Windows build under Wine. The steps are listed in e2e/cases.txt.
#
#   bash e2e/run.sh [linux] [asan] [wine]
#       none named: linux, asan when build/linux-asan is configured, and wine
#   E2E_UPDATE=1 bash e2e/run.sh linux   rewrite the golden files from the runs
#   E2E_KEEP=1 ...                       keep the scratch folder with every output
#
# Every step must exit with its code, print its golden text (after the
# normalisation below), never print the key in clear (unless the step asks for
# --show-key) and write nothing outside its throwaway home.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
e2e=$root/e2e
KEY=sk-demo-0123456789abcdef
export LC_ALL=C.UTF-8
# Keys that every writer escapes its own way (@KEY:NAME@ in e2e/cases.txt):
# quotes, a backslash, HTML-sensitive characters and non-ASCII text where
# the mask's two ends would cut a character in two. (A key with a control
# character, a tab among them, is refused before anything is written.)
declare -A KEYS=(
  [hostile]=$'sk-\u00e9\u5bc6"q\\<&>0123456789\u00e9\ud0a4'
)

platforms=("$@")
if [ ${#platforms[@]} -eq 0 ]; then
  platforms=(linux)
  # The sanitizer build runs the same steps when it has been configured.
  [ -f "$root/build/linux-asan/build.ninja" ] && platforms+=(asan)
  platforms+=(wine)
fi

passed=0
failed=0
work=$(mktemp -d /tmp/quelto-e2e.XXXXXX)
relay_pids=()

cleanup() {
  for pid in "${relay_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${relay_pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "${WINEPREFIX:-}" ] && declare -F wine_prefix_stop >/dev/null && wine_prefix_stop
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# shellcheck source=e2e/common.sh
source "$e2e/common.sh"


# ---------------------------------------------------------------- the relay

# The fake relay comes from the plain debug build unless E2E_RELAY_PRESET
# names another (the full test run has only the sanitizer build).
relay_preset=${E2E_RELAY_PRESET:-linux-debug}
relay_bin=$root/build/$relay_preset/fake_relay
declare -A relay_env=()

# Starts the relay of a scenario once per suite and remembers its two lines.
relay_for() {
  local scenario=$1
  if [ -z "${relay_env[$scenario]:-}" ]; then
    local out=$work/relay-$scenario.env
    "$relay_bin" "$e2e/scenarios/$scenario.json" >"$out" 2>"$work/relay-$scenario.err" &
    relay_pids+=($!)
    for _ in $(seq 100); do
      [ "$(grep -c '_BASE_URL=' "$out" 2>/dev/null)" = 2 ] && break
      sleep 0.05
    done
    [ "$(grep -c '_BASE_URL=' "$out" 2>/dev/null)" = 2 ] || {
      echo "fake_relay did not start for $scenario: $(cat "$work/relay-$scenario.err")" >&2
      return 1
    }
    relay_env[$scenario]=$(cat "$out")
  fi
}

# ---------------------------------------------------------------- platforms

# run_program OUT ERR ARGS...: runs the program with the relay's variables and
# the step's own (step_env) in the environment; its output ends up in OUT, anything on the standard
# streams in ERR.
run_program() {
  local out=$1 err=$2; shift 2
  local -a vars=(QUELTO_SETUP_UPDATE_URL=)
  local line
  while IFS= read -r line; do [ -n "$line" ] && vars+=("$line"); done <<<"$relay_line_vars"
  if [ "$platform" = wine ]; then
    # A redirected standard output is where the Windows program writes too.
    env "${vars[@]}" "${client_vars[@]}" "${step_env[@]}" wine "$program" "$@" >"$out" 2>"$err" </dev/null
    return
  fi
  env "${vars[@]}" "${client_vars[@]}" "${step_env[@]}" HOME="$real_home" "$program" "$@" >"$out" 2>"$err" </dev/null
}

# What exists outside the throwaway homes that a run could write to: the
# real home (Linux: a sentinel folder given as HOME and as every client's
# override variable; Wine: the prefix's user folder, where only
# cli-output.txt may change).
outside_listing() {
  if [ "$platform" = wine ]; then
    (cd "$real_home" && find . | grep -vxE '\./\.quelto-setup(/cli-output\.txt)?' | LC_ALL=C sort)
  else
    (cd "$real_home" && find . | LC_ALL=C sort)
  fi
}

# On Linux the real home is an empty sentinel folder, named by HOME and by
# every client's override variable; --home must leave all of them alone.
sentinel_home() {
  real_home=$work/$platform/real-home
  mkdir -p "$real_home"
  client_vars=(CODEX_HOME="$real_home/codex" CLAUDE_CONFIG_DIR="$real_home/claude"
               GEMINI_CLI_HOME="$real_home/gemini" PI_CODING_AGENT_DIR="$real_home/pi"
               LOCALAPPDATA="$real_home/local" QUELTO_KEY=)
}

setup_platform() {
  case $platform in
    linux)
      build linux-debug quelto-setup fake_relay || return 1
      program=$root/build/linux-debug/src/program/quelto-setup
      sentinel_home
      ;;
    asan)
      build "$relay_preset" fake_relay || return 1
      build linux-asan quelto-setup || return 1
      program=$root/build/linux-asan/src/program/quelto-setup
      export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
      sentinel_home
      ;;
    wine)
      command -v wine >/dev/null || { echo "wine is not installed" >&2; return 1; }
      build "$relay_preset" fake_relay || return 1
      build windows quelto-setup || return 1
      program=$root/build/windows/src/program/quelto-setup.exe
      wine_setup
      real_home=$wine_home
      local sentinel=$work/wine/outside
      client_vars=(CODEX_HOME="$(host_path "$sentinel/codex")" CLAUDE_CONFIG_DIR="$(host_path "$sentinel/claude")"
                   GEMINI_CLI_HOME="$(host_path "$sentinel/gemini")" PI_CODING_AGENT_DIR="$(host_path "$sentinel/pi")"
                   LOCALAPPDATA="$(host_path "$sentinel/local")" QUELTO_KEY=)
      ;;
    *) echo "unknown platform $platform" >&2; return 1 ;;
  esac
  [ -x "$relay_bin" ] || { echo "missing $relay_bin" >&2; return 1; }
  outside_before=$(outside_listing)
}

# ---------------------------------------------------------------- checks

# normalise: ports, latencies, times, digests in manifests (they cover bytes
# that name the home), the throwaway home and the fixtures folder become
# fixed words; Windows separators in those paths become "/".
# Blanks at line ends go too (goldens carry none; "备份在 " ends in one when a
# run has nothing to write).
normalise() {
  H=$(host_path "$home") F=$(host_path "$e2e/fixtures") perl -CSD -Mutf8 -pe '
    BEGIN { ($h2 = $ENV{H}) =~ s/\\/\\\\/g; ($f2 = $ENV{F}) =~ s/\\/\\\\/g; }
    s/\r$//; s/[ \t]+$//;
    s/\Q$h2\E/<HOME>/g; s/\Q$ENV{H}\E/<HOME>/g;
    s/\Q$f2\E/<FIXTURES>/g; s/\Q$ENV{F}\E/<FIXTURES>/g;
    1 while s{(<(?:HOME|FIXTURES)>[^\s"\\]*)\\\\?}{$1/};
    s/127\.0\.0\.1:\d+/127.0.0.1:PORT/g;
    s/（\d+ms）/（Nms）/g;
    s/实测响应 \d+\.\d 秒/实测响应 N 秒/g;
    s/\b\d{8}-\d{6}(-\d+)?\b/<STAMP>/g;
    s/"sha256": "[0-9a-f]{64}"/"sha256": "<SHA256>"/g;
    s/\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}([.,]\d+)?(Z|[+-]\d{2}:?\d{2})?/<TIME>/g;
  '
}

# dump_home DIR: every file of a home with its contents, backup copies by
# name only. Backup folders come in the order restoring reads them (by
# name), which path order would break for "STAMP" and "STAMP-1".
dump_home() {
  local dir=$1 f b
  {
    (cd "$dir" && find . -type f ! -path './.quelto-setup/backups/*' | LC_ALL=C sort)
    if [ -d "$dir/.quelto-setup/backups" ]; then
      for b in $(ls -1 "$dir/.quelto-setup/backups" | LC_ALL=C sort); do
        (cd "$dir" && find "./.quelto-setup/backups/$b" -type f | LC_ALL=C sort)
      done
    fi
  } | while IFS= read -r f; do
    f=${f#./}
    if [[ $f == .quelto-setup/backups/* && $f != */manifest.json ]]; then
      echo "== $f (copy)"
    else
      echo "== $f"
      # Line ends and byte-order marks stay visible through the normalising.
      perl -pe 's/^\xEF\xBB\xBF/<BOM>/ if $. == 1; s/\r\n/<CR>\n/g; s/\x00/<NUL>/g' "$dir/$f"
      [ ! -s "$dir/$f" ] || tail -c1 "$dir/$f" | cmp -s - <(printf '\n') || echo "<no line feed at end>"
    fi
  done
}

# client_files DIR: checksums of the files outside the program's own folder.
client_files() {
  (cd "$1" && find . -type f ! -path './.quelto-setup/*' | LC_ALL=C sort | xargs -r -d '\n' sha256sum)
}

golden_file() {  # golden_file ID EXT
  local name=${1//\//-}.$2
  if [ "$platform" = wine ] && [ -f "$e2e/golden/wine/$name" ]; then
    echo "$e2e/golden/wine/$name"
  else
    echo "$e2e/golden/$name"
  fi
}

# compare_golden ID EXT ACTUAL: in update mode the shared file is written by
# the Linux suite; Wine writes its own only where it differs.
compare_golden() {
  local id=$1 ext=$2 actual=$3 name=${1//\//-}.$2
  if [ -n "${E2E_UPDATE:-}" ] && [ "$platform" != asan ]; then
    if [ "$platform" = linux ]; then
      cp "$actual" "$e2e/golden/$name"
    elif ! cmp -s "$actual" "$e2e/golden/$name"; then
      mkdir -p "$e2e/golden/wine" && cp "$actual" "$e2e/golden/wine/$name"
    else
      rm -f "$e2e/golden/wine/$name"
    fi
    return 0
  fi
  local want
  want=$(golden_file "$id" "$ext")
  if [ ! -f "$want" ]; then
    problems+=("no golden file ${want#"$root"/}")
  elif ! diff -u "$want" "$actual" >"$actual.diff"; then
    problems+=("differs from ${want#"$root"/}:"$'\n'"$(cat "$actual.diff")")
  fi
}

# key_forms KEY: the key as each writer of the generated files spells it
# (raw; JSON strings with and without the HTML-safe escapes; TOML basic
# strings; dotenv with escaped line breaks), each followed by a NUL.
key_forms() {
  K=$1 perl -CO -MEncode -e '
    my $k = decode("UTF-8", $ENV{K});
    sub json { my ($s, $html) = @_; join "", map {
        my $o = ord;
        $_ eq "\"" ? "\\\"" : $_ eq "\\" ? "\\\\" : $_ eq "\b" ? "\\b" : $_ eq "\f" ? "\\f" :
        $_ eq "\n" ? "\\n" : $_ eq "\r" ? "\\r" : $_ eq "\t" ? "\\t" :
        ($o < 0x20 || $o == 0x2028 || $o == 0x2029 || ($html && /[<>&]/)) ? sprintf("\\u%04x", $o) : $_
      } split //, $s }
    sub toml { join "", map {
        my $o = ord;
        $_ eq "\\" ? "\\\\" : $_ eq "\"" ? "\\\"" : $_ eq "\b" ? "\\b" : $_ eq "\n" ? "\\n" :
        $_ eq "\f" ? "\\f" : $_ eq "\r" ? "\\r" :
        (($o < 0x20 && $_ ne "\t") || $o == 0x7f) ? sprintf("\\u%04X", $o) : $_
      } split //, $_[0] }
    (my $env = $k) =~ s/\n/\\n/g; $env =~ s/\r/\\r/g; $env =~ tr/"/\x27/;
    my %seen;
    print "$_\0" for grep { !$seen{$_}++ } $k, json($k, 1), json($k, 0), toml($k), $env;
  '
}

# ---------------------------------------------------------------- one step

declare -A homes=()

# prepare_home ID HOME_SPEC: sets $home to the step's home, made from its
# fixture on the home's first step; fails (and reports) when a later step
# names a fixture again.
prepare_home() {
  local id=$1 home_spec=$2
  local home_name=${home_spec%%@*} fixture=
  [[ $home_spec == *@* ]] && fixture=${home_spec#*@}
  home=$work/$platform/homes/$home_name
  if [ -n "${homes[$platform/$home_name]:-}" ] && [ -n "$fixture" ]; then
    problems=("the home $home_name is already in use; name its fixture on its first step only")
    report "$id"
    return 1
  fi
  if [ -z "${homes[$platform/$home_name]:-}" ]; then
    mkdir -p "$home"
    if [ -f "$e2e/fixtures/homes/$fixture.sh" ]; then
      bash "$e2e/fixtures/homes/$fixture.sh" "$home"
    elif [ -n "$fixture" ]; then
      cp -a "$e2e/fixtures/homes/$fixture/." "$home/"
    fi
    homes[$platform/$home_name]=1
  fi
}

# expand_args ARGS_TEXT: sets the arrays args (the program's arguments, with
# the placeholders filled in and --home added) and step_env (the leading
# NAME=VALUE words, the run's environment as in a shell).
expand_args() {
  # Words first, then the placeholders: a key may hold a tab.
  read -r -a args <<<"$1"
  # (Quoted replacements: an unquoted "&" would stand for the match.)
  local w name fixtures
  fixtures=$(host_path "$e2e/fixtures")
  for w in "${!args[@]}"; do
    args[w]=${args[w]//"@KEY@"/"$KEY"}
    args[w]=${args[w]//"@FIXTURES@"/"$fixtures"}
    for name in "${!KEYS[@]}"; do args[w]=${args[w]//"@KEY:$name@"/"${KEYS[$name]}"}; done
  done
  step_env=()
  while [ ${#args[@]} -gt 0 ] && [[ ${args[0]} =~ ^[A-Z_]+= ]]; do
    step_env+=("${args[0]}")
    args=("${args[@]:1}")
  done
  args+=(--home "$(host_path "$home")")
}

# check_key_hidden OUT CHECKS: the key never shows in clear, with one
# exception: --show-key plan bodies. Every key the step hands over counts:
# after --key (any number of hyphens, "=" or the next word) and in QUELTO_KEY.
check_key_hidden() {
  local out=$1 checks=" $2 "
  local -a keys=("$KEY")
  local i w k form
  for ((i = 0; i < ${#args[@]}; i++)); do
    if [[ ${args[i]} =~ ^-+key$ ]] && [ $((i + 1)) -lt ${#args[@]} ]; then
      keys+=("${args[i + 1]}")
    elif [[ ${args[i]} =~ ^-+key=(.*)$ ]]; then
      keys+=("${BASH_REMATCH[1]}")
    fi
  done
  for w in "${step_env[@]}"; do [[ $w == QUELTO_KEY=* ]] && keys+=("${w#QUELTO_KEY=}"); done
  if [[ $checks == *" showkey "* ]]; then
    grep -qF -- "$KEY" "$out" || problems+=("--show-key did not show the key")
    # Outside the plan bodies (headers, notes, line reports) it stays masked.
    if grep -F -- "$KEY" "$out" | grep -qE '^(=====|  注意|线路|  (default|cn)  |识别失败|生成配置失败|写入失败)'; then
      problems+=("the key shows outside a plan body")
    fi
    return
  fi
  for k in "${keys[@]}"; do
    [ "$(printf '%s' "$k" | wc -c)" -gt 7 ] || continue
    while IFS= read -r -d '' form; do
      grep -qF -- "$form" "$out" && problems+=("the key $k shows in clear as [$form]")
    done < <(key_forms "$k")
  done
}

# run_checks ID OUT SNAPS BEFORE_ALL CHECKS: the step's named checks of the
# home after the run.
run_checks() {
  local id=$1 out=$2 snaps=$3 before_all=$4 check ref
  for check in $5; do
    case $check in
      showkey) ;;
      same)
        [ "$(dump_home "$home")" = "$before_all" ] || problems+=("the home changed:"$'\n'"$(diff <(echo "$before_all") <(dump_home "$home"))")
        ;;
      tree)
        dump_home "$home" | normalise >"$out.tree"
        compare_golden "$id" tree "$out.tree"
        ;;
      restored=*)
        ref=${check#restored=}
        ref=$snaps/${ref//\//-}
        if [ ! -f "$ref" ]; then
          problems+=("no snapshot before ${check#restored=}")
        elif ! diff "$ref" <(client_files "$home") >"$out.restored"; then
          problems+=("client files differ from before ${check#restored=}:"$'\n'"$(cat "$out.restored")")
        fi
        ;;
      nobackup)
        [ ! -e "$home/.quelto-setup" ] || problems+=("a dry run created $(cd "$home" && find .quelto-setup | head -3)")
        ;;
      *) problems+=("unknown check $check") ;;
    esac
  done
}

# run_step ID HOME_SPEC SCENARIO RC ARGS CHECKS: one line of cases.txt.
run_step() {
  local id=$1 scenario=$3 want_rc=$4 checks_text=$6
  problems=()
  prepare_home "$id" "$2" || return
  local snaps=$work/$platform/snaps
  mkdir -p "$snaps"
  client_files "$home" >"$snaps/${id//\//-}"
  local before_all
  before_all=$(dump_home "$home")

  relay_line_vars=
  if [ "$scenario" != - ]; then
    relay_for "$scenario" || { problems=("relay"); report "$id"; return; }
    relay_line_vars=${relay_env[$scenario]}
  fi
  local -a args
  expand_args "$5"

  local out=$work/$platform/${id//\//-}.out err=$work/$platform/${id//\//-}.err
  run_program "$out" "$err" "${args[@]}"
  local rc=$?
  problems=()
  [ "$rc" = "$want_rc" ] || problems+=("exit code $rc, want $want_rc")
  if [ "$platform" != wine ] && [ -s "$err" ]; then
    problems+=("wrote to the standard streams: $(head -c 400 "$err")")
  fi
  perl -MEncode -e 'local $/; decode("UTF-8", <STDIN>, Encode::FB_CROAK); 1' <"$out" 2>/dev/null ||
    problems+=("the output is not valid UTF-8")
  check_key_hidden "$out" "$checks_text"

  [ "$(outside_listing)" = "$outside_before" ] ||
    problems+=("wrote outside the throwaway home:"$'\n'"$(diff <(echo "$outside_before") <(outside_listing))")

  normalise <"$out" >"$out.norm"
  compare_golden "$id" txt "$out.norm"
  run_checks "$id" "$out" "$snaps" "$before_all" "$checks_text"
  report "$id"
}

report() {
  if print_outcome "$platform" "$1" "$work/$platform/${1//\//-}.out" 60 "${problems[@]}"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
}

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; s=${s%"${s##*[![:space:]]}"}; printf '%s' "$s"; }

run_suite() {
  platform=$1
  echo "=== end-to-end: $platform"
  mkdir -p "$work/$platform/homes"
  if ! setup_platform; then
    failed=$((failed + 1))
    echo "FAIL  $platform setup"
    return
  fi
  local id home scenario rc args checks
  while IFS='|' read -r id home scenario rc args checks; do
    id=$(trim "$id")
    [ -z "$id" ] || [[ $id == \#* ]] && continue
    run_step "$id" "$(trim "$home")" "$(trim "$scenario")" "$(trim "$rc")" "$(trim "$args")" "$(trim "$checks")"
  done <"$e2e/cases.txt"
  if [ "$platform" = wine ]; then wine_prefix_stop; fi
}

for p in "${platforms[@]}"; do run_suite "$p"; done
echo "$passed passed, $failed failed"
# The real-machine situations: links, owners, read-only files, bounded reads.
bash "$e2e/machine/run.sh" "${platforms[@]}" || failed=$((failed + 1))
[ "$failed" -eq 0 ]
