# Two copies of the program on one home at once (the wizard and a command
# line, or two command lines): the second waits for the first, or says that
# another copy is writing and touches nothing; no file changes its mode.
# Sourced by e2e/machine/run.sh.

TWO_BUSY="另一个 quelto 配置助手正在写入或恢复配置，请等它完成后再试；没有改动任何文件"

two_populate() {
  cp -a "$RESTORE_FIXTURE/." "$home/"
  find "$home" -type f -exec chmod 644 {} +
}

# two_modes: the mode of every client file, one line each.
two_modes() {
  (cd "$home" && find . -type f ! -path './.quelto-setup/*' -printf '%m %p\n' | LC_ALL=C sort)
}

# The lock held by another process (flock(1) takes the same lock as the
# program's flock): apply and restore wait, give up and change nothing.
two_held_lock() {
  [ "$platform" = wine ] && { skip "Wine's file locks are its own"; return; }
  command -v flock >/dev/null || { skip "no flock"; return; }
  two_populate
  restore_codex 0 --apply
  # -o: the lock stays with flock itself, so ending it lets go.
  flock -o "$home/.quelto-setup/lock" sleep 30 &
  local holder=$!
  sleep 0.3
  local all
  all=$(restore_all_sums "$home")
  local start=$SECONDS
  # Another line's address: a plan with something to write.
  run_cli 1 --offline --platform openai --base http://127.0.0.1:8/v1 --key "$KEY" \
    --catalog "$(host_path "$root/e2e/fixtures/codex-models.json")" --apply
  expect_printed "$TWO_BUSY"
  run_cli 1 --restore
  expect_printed "$TWO_BUSY"
  [ $((SECONDS - start)) -ge 4 ] || problem "the two runs gave up without waiting"
  [ "$(restore_all_sums "$home")" = "$all" ] || problem "a run touched files while the lock was held"
  kill "$holder"
  wait "$holder" 2>/dev/null
  run_cli 0 --restore
  restore_expect_sums "$(restore_sums "$RESTORE_FIXTURE")" "after the lock was free again"
}

# two_check_outcome WHEN: neither run of a pair failed half-way or found the
# other's writes as later edits; waiting too long and finding the files
# changed since planning are the refusals a second copy may give.
two_check_outcome() {
  local f bad
  for f in "$home.out" "$home.out2"; do
    bad=$(grep -E 'rename|清单|回滚|失败|改动过' "$f" | grep -vF -e "$TWO_BUSY" -e "在生成配置之后被改动过")
    [ -z "$bad" ] || problem "$1: $bad"
  done
}

# Pairs of applies and of restores started together, on a Claude Code
# state file large enough that the writes overlap: every run ends in success
# or in a clear refusal, no run fails half-way, and no file changes its mode.
two_races() {
  [ "$platform" = wine ] && { skip "both copies would print into one cli-output.txt"; return; }
  two_populate
  if [ ! -f "$work/large-claude.json" ]; then
    python3 "$root/bench/claude_json_gen.py" "$work/large-claude.json" 20 >/dev/null
  fi
  cp "$work/large-claude.json" "$home/.claude.json"
  chmod 644 "$home/.claude.json"
  local modes original
  modes=$(two_modes)
  original=$(restore_sums "$home")
  local round a b
  for round in 1 2 3; do
    run_cli any --offline --platform anthropic --base http://127.0.0.1:9/v1 --key "$KEY" --clients claude --apply &
    a=$!
    out=$home.out2 run_cli any --offline --platform anthropic --base http://127.0.0.1:8/v1 --key "$KEY" \
      --clients claude --apply &
    b=$!
    wait "$a" "$b"
    two_check_outcome "round $round apply"
    run_cli any --restore &
    a=$!
    out=$home.out2 run_cli any --restore &
    b=$!
    wait "$a" "$b"
    two_check_outcome "round $round restore"
    [ "$(two_modes)" = "$modes" ] || problem "round $round: modes changed:"$'\n'"$(diff <(echo "$modes") <(two_modes))"
  done
  while run_cli any --restore && ! grep -qF "没有可以恢复的备份" "$out"; do :; done
  restore_expect_sums "$original" "after every run was restored"
}

machine_case two-copies/held-lock two_held_lock
machine_case two-copies/races two_races
