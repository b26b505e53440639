# Writing keeps what the file system says about a file: links made by
# dotfile managers stay links, owners stay when root writes a user's home,
# read-only files are left alone. Sourced by e2e/machine/run.sh.

# Both Claude Code files are links into a dotfiles folder, one relative, one
# through a chain; writing and restoring go to the files they point at.
links_written_through() {
  mkdir -p "$home/.claude" "$home/dotfiles"
  printf '{\n  "theme": "dark"\n}\n' >"$home/dotfiles/settings.json"
  printf '{\n  "numStartups": 3\n}\n' >"$home/dotfiles/claude.json"
  chmod 640 "$home/dotfiles/settings.json"
  ln -s ../dotfiles/settings.json "$home/.claude/settings.json"
  ln -s claude.json "$home/dotfiles/state-link.json"
  ln -s dotfiles/state-link.json "$home/.claude.json"
  keep "$home/dotfiles/settings.json"
  keep "$home/dotfiles/claude.json"

  run_cli 0 "${OFFLINE_CLAUDE[@]}" --apply
  expect_link "$home/.claude/settings.json" ../dotfiles/settings.json
  expect_link "$home/.claude.json" dotfiles/state-link.json
  expect_link "$home/dotfiles/state-link.json" claude.json
  expect_contains "$home/dotfiles/settings.json" '"theme": "dark"'
  expect_contains "$home/dotfiles/settings.json" ANTHROPIC_BASE_URL
  expect_contains "$home/dotfiles/claude.json" '"hasCompletedOnboarding": true'
  [ "$platform" = wine ] || expect_mode "$home/dotfiles/settings.json" 640
  expect_kept "$home/dotfiles/settings.json" "$(backup_copy 01-settings.json)"
  expect_kept "$home/dotfiles/claude.json" "$(backup_copy 02-.claude.json)"
  [ -z "$(find "$home" -name '*.tmp')" ] || problem "temporary files left: $(find "$home" -name '*.tmp')"

  run_cli 0 --restore
  expect_link "$home/.claude/settings.json" ../dotfiles/settings.json
  expect_link "$home/.claude.json" dotfiles/state-link.json
  expect_kept "$home/dotfiles/settings.json"
  expect_kept "$home/dotfiles/claude.json"
}

# A dangling link whose target folder exists: the target is created there,
# and restoring removes it again, leaving the link as it was.
links_dangling() {
  # Wine shows a host link without a target as no file at all, and its
  # rename replaces the link.
  [ "$platform" = wine ] && { skip "Wine cannot see a dangling host link"; return; }
  mkdir -p "$home/.claude" "$home/dotfiles"
  ln -s ../dotfiles/settings.json "$home/.claude/settings.json"
  run_cli 0 "${OFFLINE_CLAUDE[@]}" --apply
  expect_link "$home/.claude/settings.json" ../dotfiles/settings.json
  expect_contains "$home/dotfiles/settings.json" ANTHROPIC_BASE_URL
  expect_mode "$home/dotfiles/settings.json" 600
  run_cli 0 --restore
  expect_link "$home/.claude/settings.json" ../dotfiles/settings.json
  expect_missing "$home/dotfiles/settings.json"
}

# A dangling link into a folder that does not exist: a clear error, no
# folder made at the far end, nothing else written.
links_dangling_without_folder() {
  [ "$platform" = wine ] && { skip "Wine cannot see a dangling host link"; return; }
  mkdir -p "$home/.claude"
  ln -s ../nowhere/settings.json "$home/.claude/settings.json"
  run_cli 1 "${OFFLINE_CLAUDE[@]}" --apply
  expect_printed "链接目标所在的文件夹不存在"
  expect_printed "$home/.claude/settings.json"
  expect_link "$home/.claude/settings.json" ../nowhere/settings.json
  expect_missing "$home/nowhere"
  expect_missing "$home/.claude.json"
}

# The sudo case: root writes into a home owned by user 4321. Every file and
# folder made belongs to the user, the replaced file keeps its owner, group
# and mode, and the user can read the new files and restore on their own.
owners_root_on_a_users_home() {
  [ "$platform" = wine ] && { skip "owners are a POSIX matter"; return; }
  [ "$(id -u)" = 0 ] || { skip "needs root"; return; }
  printf '{\n  "numStartups": 3\n}\n' >"$home/.claude.json"
  chmod 640 "$home/.claude.json"
  keep "$home/.claude.json"
  chown -R 4321:4321 "$home"
  chown 4321:4322 "$home/.claude.json"

  run_cli 0 "${OFFLINE_CLAUDE[@]}" --apply
  expect_all_owned "$home" 4321
  expect_owner "$home/.claude.json" 4321:4322
  expect_mode "$home/.claude.json" 640
  expect_owner "$home/.claude" 4321:4321
  expect_owner "$home/.claude/settings.json" 4321:4321
  expect_mode "$home/.claude/settings.json" 600
  setpriv --reuid 4321 --regid 4321 --clear-groups cat "$home/.claude/settings.json" >/dev/null 2>&1 ||
    problem "the user cannot read the new settings.json"

  # The user restores on their own (a user outside group 4322 cannot give
  # a file that group; the owner stays theirs all the same).
  run_cli --as 4321 0 --restore
  expect_kept "$home/.claude.json"
  expect_missing "$home/.claude/settings.json"
  expect_all_owned "$home" 4321

  # Restored as root, the group stays too.
  chown 4321:4322 "$home/.claude.json"
  run_cli 0 "${OFFLINE_CLAUDE[@]}" --apply
  run_cli 0 --restore
  expect_kept "$home/.claude.json"
  expect_owner "$home/.claude.json" 4321:4322
  expect_all_owned "$home" 4321
}

# A file the user made read-only is not replaced: the run says so and the
# file keeps its bytes and its mode.
readonly_apply() {
  mkdir -p "$home/.claude"
  printf '{\n  "theme": "dark"\n}\n' >"$home/.claude/settings.json"
  chmod 444 "$home/.claude/settings.json"
  keep "$home/.claude/settings.json"
  run_cli any "${OFFLINE_CLAUDE[@]}" --apply
  expect_printed "只读"
  expect_kept "$home/.claude/settings.json"
  expect_mode "$home/.claude/settings.json" 444
}

# Restore does not overwrite a file made read-only after the run; once the
# user clears the mark, the same backup restores.
readonly_restore() {
  mkdir -p "$home/.claude"
  printf '{\n  "theme": "dark"\n}\n' >"$home/.claude/settings.json"
  keep "$home/.claude/settings.json"
  run_cli 0 "${OFFLINE_CLAUDE[@]}" --apply
  chmod 444 "$home/.claude/settings.json"
  cp "$home/.claude/settings.json" "$home.ours"
  run_cli 1 --restore
  expect_printed "只读"
  cmp -s "$home.ours" "$home/.claude/settings.json" || problem "restore changed the read-only settings.json"
  chmod 644 "$home/.claude/settings.json"
  run_cli 0 --restore
  expect_kept "$home/.claude/settings.json"
}

machine_case links/written-through links_written_through
machine_case links/dangling links_dangling
machine_case links/dangling-without-folder links_dangling_without_folder
machine_case owners/root-on-a-users-home owners_root_on_a_users_home
machine_case readonly/apply readonly_apply
machine_case readonly/restore readonly_restore
