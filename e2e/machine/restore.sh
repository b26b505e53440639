# Restoring on real machines: which files it touches, in which order it
# walks back, what it keeps of later edits, and what a run killed half-way
# leaves. Sourced by e2e/machine/run.sh.

RESTORE_FIXTURE=$root/e2e/fixtures/homes/populated

# restore_populate: $home starts as the populated fixture (Codex and Claude
# files of a user's own).
restore_populate() {
  cp -a "$RESTORE_FIXTURE/." "$home/"
}

# restore_codex WANT_RC ARGS...: an offline Codex run on $home.
restore_codex() {
  local want=$1; shift
  run_cli "$want" --offline --platform openai --base http://127.0.0.1:9/v1 --key "$KEY" \
    --catalog "$(host_path "$root/e2e/fixtures/codex-models.json")" "$@"
}

# restore_run WANT_RC ARGS...: runs the program in the current folder with
# ARGS only (no --home added) and the words of the array restore_env in its
# environment; printed lines end up in $out.
restore_env=()
restore_run() {
  local want=$1; shift
  local rc
  if [ "$platform" = wine ]; then
    timeout 60 env "${clear_vars[@]}" "${restore_env[@]}" wine "$program" "$@" >"$out.tmp" 2>"$out.err" </dev/null
    rc=$?
    tr -d '\r' <"$out.tmp" >"$out"
    rm -f "$out.tmp"
  else
    timeout 60 env HOME="$work/real-home" "${clear_vars[@]}" "${restore_env[@]}" "$program" "$@" \
      >"$out" 2>"$out.err" </dev/null
    rc=$?
  fi
  [ "$want" = any ] || [ "$rc" = "$want" ] || problem "exit code $rc, want $want: $*"$'\n'"$(head -20 "$out")"
  if grep -qF -- "$KEY" "$out"; then problem "the key shows in clear"; fi
}

# restore_sums DIR: checksums of the files outside the program's own folder.
restore_sums() {
  (cd "$1" && find . -type f ! -path './.quelto-setup/*' | LC_ALL=C sort | xargs -r -d '\n' sha256sum)
}

# restore_all_sums DIR: checksums of every file, backups included.
restore_all_sums() {
  (cd "$1" && find . -type f | LC_ALL=C sort | xargs -r -d '\n' sha256sum)
}

restore_expect_sums() {  # restore_expect_sums SUMS WHEN
  local now
  now=$(restore_sums "$home")
  [ "$now" = "$1" ] || problem "client files differ $2:"$'\n'"$(diff <(echo "$1") <(echo "$now") | head -10)"
}

restore_expect_same() {  # restore_expect_same FILE REFERENCE: the same bytes
  cmp -s "$1" "$2" || problem "$1 differs from $2"
}

restore_expect_line() {  # restore_expect_line TEXT: a printed line is exactly TEXT
  tr -d '\r' <"$out" | grep -qxF -- "$1" || problem "printed no line: $1"
}

# restore_newest: the newest backup folder (by modification time).
restore_newest() {
  ls -1td "$home"/.quelto-setup/backups/*/ 2>/dev/null | head -1 | sed 's:/$::'
}

# A relative --home is read against the folder the run starts in: the
# manifest holds absolute paths, and a restore started from another folder
# puts back the same files and creates nothing where it runs.
restore_relative_home() {
  mkdir -p "$home/start/rel" "$home/elsewhere"
  cp -a "$RESTORE_FIXTURE/." "$home/start/rel/"
  local before p
  before=$(restore_sums "$home/start/rel")
  pushd "$home/start" >/dev/null
  restore_run 0 --offline --platform anthropic --base http://127.0.0.1:9/v1 --key "$KEY" --apply --home rel
  popd >/dev/null
  while IFS= read -r p; do
    [[ $p == "$(host_path "$home/start/rel")"* ]] || problem "manifest path $p is not absolute in the home"
  done < <(python3 -c 'import json,sys,glob
for f in glob.glob(sys.argv[1] + "/.quelto-setup/backups/*/manifest.json"):
    [print(e["path"]) for e in json.load(open(f))["entries"]]' "$home/start/rel")
  pushd "$home/elsewhere" >/dev/null
  restore_run 0 --restore --home "$(host_path "$home/start/rel")"
  popd >/dev/null
  [ "$(restore_sums "$home/start/rel")" = "$before" ] || problem "the restore did not give back the files"
  [ -z "$(ls -A "$home/elsewhere")" ] || problem "the restore wrote where it ran: $(ls -A "$home/elsewhere")"
}

# An empty --home is an error, never the real home folder.
restore_empty_home() {
  restore_run 2 --restore --home ""
  restore_expect_line "--home 不能为空"
  # Offline, so that a run that got past the check would reach no service.
  restore_run 2 "${OFFLINE_CLAUDE[@]}" --apply --home=
  restore_expect_line "--home 不能为空"
}

# A backup whose entries are relative or lie outside the home and the
# client folders is refused, naming the entry, and nothing is touched.
restore_foreign_entries() {
  local target snapshot manifest
  for target in "$home.outside/auth.json" "rel/auth.json"; do
    rm -rf "$home" "$home.outside" "$home.cwd"
    mkdir -p "$home" "$home.outside" "$home.cwd/rel"
    restore_populate
    restore_codex 0 --apply
    echo "not ours" >"$home.outside/auth.json"
    echo "not ours" >"$home.cwd/rel/auth.json"
    manifest=$(restore_newest)/manifest.json
    # Entry 2 is the created catalog: restoring it would delete the file.
    python3 -c 'import json,sys
m = json.load(open(sys.argv[1])); m["entries"][2]["path"] = sys.argv[2]
open(sys.argv[1], "w").write(json.dumps(m, indent=2, ensure_ascii=False) + "\n")' "$manifest" "$(host_path "$target")"
    snapshot=$(restore_all_sums "$home")
    pushd "$home.cwd" >/dev/null
    restore_run 1 --restore --home "$(host_path "$home")"
    popd >/dev/null
    expect_printed "拒绝恢复：备份清单里的路径 $(host_path "$target")"
    expect_file "$home.outside/auth.json" $'not ours\n'
    expect_file "$home.cwd/rel/auth.json" $'not ours\n'
    [ "$(restore_all_sums "$home")" = "$snapshot" ] || problem "the refused restore changed the home"
  done
}

# Backups are walked back in the order the runs happened, also when the
# second run's folder name is the earlier local time (the zone went from
# UTC+8 to UTC-8 in between).
restore_zone_change() {
  [ "$platform" = wine ] && { skip "under Wine the program keeps the prefix's zone whatever TZ says"; return; }
  restore_populate
  local s0 s1
  s0=$(restore_sums "$home")
  restore_env=(TZ=Asia/Shanghai)
  restore_run 0 --offline --platform openai --base http://127.0.0.1:9/v1 --key "$KEY" \
    --catalog "$root/e2e/fixtures/codex-models.json" --apply --home "$home"
  s1=$(restore_sums "$home")
  restore_env=(TZ=America/Los_Angeles)
  restore_run 0 "${OFFLINE_CLAUDE[@]}" --apply --home "$home"
  restore_env=()
  run_cli 0 --restore
  restore_expect_sums "$s1" "after the first restore (want the Los Angeles run undone)"
  run_cli 0 --restore
  restore_expect_sums "$s0" "after the second restore"
}

# Files changed after the run wrote them are saved into the backup folder
# (owner-only) before the restore overwrites or deletes them, one printed
# line each; files nobody touched are not copied.
restore_later_edits_kept() {
  restore_populate
  restore_codex 0 --apply
  local b
  b=$(restore_newest)
  printf '# added by hand after the run\n' >>"$home/.codex/config.toml"
  keep "$home/.codex/config.toml"
  printf '{"models": []}\n' >"$home/.codex/codex-models.json"
  run_cli 0 --restore
  restore_expect_same "$home/.codex/config.toml" "$RESTORE_FIXTURE/.codex/config.toml"
  restore_expect_same "$home/.codex/auth.json" "$RESTORE_FIXTURE/.codex/auth.json"
  expect_missing "$home/.codex/codex-models.json"
  expect_kept "$home/.codex/config.toml" "$b/restored-over/01-config.toml"
  expect_file "$b/restored-over/03-codex-models.json" $'{"models": []}\n'
  expect_missing "$b/restored-over/02-auth.json"
  if [ "$platform" != wine ]; then
    expect_mode "$b/restored-over" 700
    expect_mode "$b/restored-over/01-config.toml" 600
    expect_mode "$b/restored-over/03-codex-models.json" 600
  fi
  local say="在写入后又被改动过，改动后的内容已另存为"
  restore_expect_line "  $(host_path "$home/.codex/config.toml") $say $(host_path "$b/restored-over/01-config.toml")"
  restore_expect_line "  $(host_path "$home/.codex/codex-models.json") $say $(host_path "$b/restored-over/03-codex-models.json")"
  [ "$(grep -c "$say" "$out")" = 2 ] || problem "want two lines about edited files"
}

# Temporary files a killed run left beside its targets are removed by the
# next apply and the next restore that write in that folder.
restore_leftovers_removed() {
  restore_populate
  printf '%s' "$KEY" >"$home/.codex/.config.toml.quelto-123.tmp"
  printf 'mine' >"$home/.codex/.notes.quelto-1.tmp.keep"
  printf 'other' >"$home/.gemini/.settings.json.quelto-9.tmp"
  restore_codex 0 --apply
  expect_missing "$home/.codex/.config.toml.quelto-123.tmp"
  expect_file "$home/.codex/.notes.quelto-1.tmp.keep" mine
  # A folder the run does not write in is not its business.
  expect_file "$home/.gemini/.settings.json.quelto-9.tmp" other
  printf '%s' "$KEY" >"$home/.codex/.auth.json.quelto-77.tmp"
  run_cli 0 --restore
  expect_missing "$home/.codex/.auth.json.quelto-77.tmp"
}

# restore_backup_form FORM: applies and restores on $home with a Codex
# config.toml large enough to live in extents of its own (not inside a file
# system's metadata), and checks that its backup holds the old bytes and is
# of FORM: "link", the replaced file's own inode (the target is replaced by a
# rename, so that inode keeps the old bytes), or "clone", an inode of its own
# that shares its extents with the replaced file.
restore_backup_form() {
  local form=$1 config=$home/.codex/config.toml b inode backup
  restore_populate
  for _ in $(seq 2000); do printf '# a note the user keeps in the file\n'; done >>"$config"
  keep "$config"
  inode=$(stat -c %i "$config")
  restore_codex 0 --apply
  b=$(restore_newest)
  backup=$b/01-config.toml
  expect_kept "$config" "$backup"
  [ "$(stat -c %i "$config")" != "$inode" ] || problem "$config was written in place"
  [ "$(stat -c %h "$backup")" = 1 ] || problem "$backup has other names as well"
  case $form in
    link) [ "$(stat -c %i "$backup")" = "$inode" ] || problem "$backup is not the replaced file's inode" ;;
    clone)
      [ "$(stat -c %i "$backup")" != "$inode" ] || problem "$backup is the replaced file's inode"
      filefrag -v "$backup" | grep -q shared || problem "$backup shares no extents: a copy, not a clone" ;;
  esac
  run_cli 0 --restore
  expect_kept "$config"
}

# On this ext4 or tmpfs home the backup is a hard link.
restore_backup_linked() {
  if [ "$platform" = wine ]; then
    skip "Windows always copies"
    return
  fi
  restore_backup_form link
}

# On a file system that clones (btrfs, mounted from an image in the scratch
# folder) the backup is a copy-on-write clone.
restore_backup_cloned() {
  if [ "$platform" = wine ]; then
    skip "Windows always copies"
  elif [ "$(id -u)" != 0 ]; then
    skip "mounting a file system needs root"
  elif ! command -v mkfs.btrfs >/dev/null || ! command -v filefrag >/dev/null; then
    skip "mkfs.btrfs or filefrag is not installed"
  fi
  [ -n "$skip_reason" ] && return
  local image=$home.img mount=$home/btrfs
  truncate -s 160M "$image" && mkfs.btrfs -q "$image" >/dev/null 2>&1 && mkdir -p "$mount" &&
    mount -o loop "$image" "$mount" 2>/dev/null
  if ! mountpoint -q "$mount"; then
    skip "no loop mount on this machine"
    rm -f "$image"
    return
  fi
  local outer=$home
  home=$mount/home
  mkdir -p "$home"
  restore_backup_form clone
  home=$outer
  umount "$mount" || problem "could not unmount $mount"
  rm -f "$image"
}

# restore_kill_at CALLS N ARGS...: runs the program on $home, killed with
# SIGKILL at the N-th call of one of the system calls CALLS (strace's fault
# injection). Sets restore_rc (137 when it was killed).
restore_kill_at() {
  local calls=$1 n=$2; shift 2
  # The leak check of the sanitizer build stops the threads through ptrace,
  # which a traced program cannot; it runs in the other cases.
  local -a sanitizer=()
  [ "$platform" = asan ] && sanitizer=(ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0")
  # strace dies with the program's signal; the subshell (kept from exec'ing
  # it by the exit after it) sends its "Killed" notice to /dev/null.
  (env HOME="$work/real-home" "${clear_vars[@]}" "${sanitizer[@]}" \
    strace -f -qq -o /dev/null -e trace="$calls" -e inject="$calls":signal=SIGKILL:when="$n" \
    "$program" "$@" --home "$home"
    exit $?) >/dev/null 2>&1 </dev/null
  restore_rc=$?
}

# The system calls at which a write or a restore can be cut short.
RESTORE_KILL_POINTS=(openat write fsync rename,renameat,renameat2 unlink,unlinkat mkdir,mkdirat chmod,fchmodat close
  link,linkat ioctl)

restore_kill_ready() {
  if [ "$platform" = wine ]; then
    skip "strace stops only a native Linux build at its calls"
  elif ! command -v strace >/dev/null; then
    skip "strace is not installed"
  fi
  [ -z "$skip_reason" ]
}

# A restore killed at any of its file-system calls, then run again, puts
# back the original bytes, saves no copies of unedited files and leaves no
# temporary files; the backup is then used up.
restore_kill_during_restore() {
  restore_kill_ready || return
  restore_populate
  local s0 calls n kills=0
  s0=$(restore_sums "$home")
  # Two runs, the newer restored already: the Codex run is next. The home is
  # copied back to the same place before each kill (manifests hold absolute
  # paths).
  restore_codex 0 --apply
  run_cli 0 "${OFFLINE_CLAUDE[@]}" --apply
  run_cli 0 --restore
  rm -rf "$home.template" && cp -a "$home" "$home.template"
  for calls in "${RESTORE_KILL_POINTS[@]}"; do
    for ((n = 1; n < 400; n++)); do
      rm -rf "$home" && cp -a "$home.template" "$home"
      restore_kill_at "$calls" "$n" --restore
      [ "$restore_rc" = 137 ] || break
      kills=$((kills + 1))
      run_cli any --restore
      grep -qF 已按 "$out" || grep -qxF 没有可以恢复的备份 "$out" ||
        problem "after a kill at $calls #$n the restore failed: $(head -5 "$out")"
      grep -qF 另存为 "$out" && problem "after a kill at $calls #$n a copy of an unedited file was kept"
      restore_expect_sums "$s0" "after a kill at $calls #$n and a second restore"
      [ -z "$(find "$home" -name '.*.quelto-*.tmp')" ] ||
        problem "after a kill at $calls #$n temporary files are left: $(find "$home" -name '.*.quelto-*.tmp')"
      run_cli 1 --restore
      [ ${#problems[@]} -gt 0 ] && return
    done
    [ "$restore_rc" = 0 ] || problem "the restore under strace ended with $restore_rc at $calls #$n"
  done
  [ "$kills" -gt 20 ] || problem "only $kills kills: strace did not stop the program"
}

# An apply killed at any of its file-system calls leaves the client files as
# they were once its backup (if it got that far) is restored, and the next
# runs remove the temporary files it left beside them and in its backup
# folder.
restore_kill_during_apply() {
  restore_kill_ready || return
  local s0 calls n kills=0
  restore_populate
  s0=$(restore_sums "$home")
  for calls in "${RESTORE_KILL_POINTS[@]}"; do
    for ((n = 1; n < 400; n++)); do
      rm -rf "$home" && mkdir -p "$home" && restore_populate
      restore_kill_at "$calls" "$n" --apply --offline --platform openai --base http://127.0.0.1:9/v1 \
        --key "$KEY" --catalog "$root/e2e/fixtures/codex-models.json"
      [ "$restore_rc" = 137 ] || break
      kills=$((kills + 1))
      run_cli any --restore
      [ "$(restore_sums "$home" | grep -v '\.quelto-[0-9]*\.tmp$')" = "$s0" ] ||
        problem "after a kill at $calls #$n and a restore the client files differ"
      restore_codex 0 --apply
      # The leftovers cleanup covers the backup folders too: a run killed
      # while writing its manifest leaves the manifest's temporary file there.
      local left
      left=$(find "$home" -name '.*.quelto-*.tmp')
      [ -z "$left" ] || problem "after a kill at $calls #$n and another apply: $left"
      [ ${#problems[@]} -gt 0 ] && return
    done
  done
  [ "$kills" -gt 20 ] || problem "only $kills kills: strace did not stop the program"
}

machine_case restore/relative-home restore_relative_home
machine_case restore/empty-home restore_empty_home
machine_case restore/foreign-entries restore_foreign_entries
machine_case restore/zone-change restore_zone_change
machine_case restore/later-edits-kept restore_later_edits_kept
machine_case restore/leftovers-removed restore_leftovers_removed
machine_case restore/backup-linked restore_backup_linked
machine_case restore/backup-cloned restore_backup_cloned
machine_case restore/kill-during-restore restore_kill_during_restore
machine_case restore/kill-during-apply restore_kill_during_apply
