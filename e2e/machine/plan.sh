# What the plan decides before anything is written: read-only files, two
# clients whose files are one file, and the reminders printed only when the
# run works on the real home folder. Sourced by e2e/machine/run.sh.

OFFLINE_GEMINI=(--offline --platform gemini --model gemini-2.5-pro --base http://127.0.0.1:9/v1 --key "$KEY")

# run_real_home WANT_RC VARS... -- ARGS...: runs the program without --home,
# as a user would, with HOME at the throwaway home and nothing else of this
# machine's environment but VARS, a search path and the sanitizer options.
run_real_home() {
  local want=$1; shift
  local -a vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  timeout 60 env -i PATH="$home.bin:/usr/bin:/bin" HOME="$home" LC_ALL=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "${vars[@]}" \
    "$program" "$@" >"$out" 2>"$out.err" </dev/null
  local rc=$?
  [ "$rc" = "$want" ] || problem "exit code $rc, want $want: $*"
  [ -s "$out.err" ] && problem "wrote to the standard streams: $(head -c 300 "$out.err")"
  if grep -qF -- "$KEY" "$out"; then problem "the key shows in clear"; fi
}

expect_not_printed() {
  ! grep -qF -- "$1" "$out" || problem "printed a line with: $1"
}

# A read-only file is planned as "skip" with its note; the rest of the run
# is written and the file keeps its bytes.
plan_readonly_skipped() {
  mkdir -p "$home/.claude"
  printf '{\n  "theme": "dark"\n}\n' >"$home/.claude/settings.json"
  chmod 444 "$home/.claude/settings.json"
  keep "$home/.claude/settings.json"
  run_cli 0 "${OFFLINE_CLAUDE[@]}" --dry-run
  expect_printed "===== Claude Code 配置  [skip]  $(host_path "$home/.claude/settings.json")"
  expect_printed "  注意： 文件是只读的，没有改动（去掉只读属性后重新运行）"
  expect_printed "===== Claude Code 首次启动引导  [create]"
  run_cli 0 "${OFFLINE_CLAUDE[@]}" --apply
  expect_printed "已写入 1 个文件"
  expect_kept "$home/.claude/settings.json"
  expect_contains "$home/.claude.json" '"hasCompletedOnboarding": true'
  chmod 644 "$home/.claude/settings.json"
}

# pi's folder is a link to Gemini's: both settings.json are one file. The
# run refuses, names the file, and writes nothing at all.
plan_one_file_two_clients_by_link() {
  mkdir -p "$home/.gemini" "$home/.pi"
  printf '{\n  "ui": { "theme": "Dracula" }\n}\n' >"$home/.gemini/settings.json"
  ln -s ../.gemini "$home/.pi/agent"
  keep "$home/.gemini/settings.json"
  run_cli 1 "${OFFLINE_GEMINI[@]}" --clients gemini,pi --apply
  expect_printed "是同一个文件 $(host_path "$home/.gemini/settings.json") 和 $(host_path "$home/.pi/agent/settings.json")"
  expect_kept "$home/.gemini/settings.json"
  expect_missing "$home/.gemini/.env"
  expect_missing "$home/.gemini/models.json"
  expect_missing "$home/.quelto-setup/backups"
}

# The same through an override variable, which only a run on the real home
# folder reads.
plan_one_file_two_clients_by_variable() {
  [ "$platform" = wine ] && { skip "needs a run without --home, which under Wine is the prefix's profile"; return; }
  mkdir -p "$home/.gemini"
  run_real_home 1 PI_CODING_AGENT_DIR="$home/.gemini" -- "${OFFLINE_GEMINI[@]}" --clients gemini,pi --apply
  expect_printed "「Gemini CLI 设置（登录方式选 API Key）」和「pi 设置（默认模型）」是同一个文件 $home/.gemini/settings.json，"
  expect_missing "$home/.gemini/settings.json"
  expect_missing "$home/.quelto-setup"
}

# The reminders before the plan: variables that override Gemini CLI's files
# (a key's value never shown), a Codex command line too old for the
# catalog, the hint for the desktop app; and none of them with --home.
plan_reminders() {
  [ "$platform" = wine ] && { skip "needs a run without --home, which under Wine is the prefix's profile"; return; }
  # A model newer than the desktop hint's floor.
  local catalog=$home.catalog.json
  printf '{"models":[{"slug":"gpt-9-codex","display_name":"GPT-9 Codex","minimal_client_version":"0.200.0"}]}' >"$catalog"
  mkdir -p "$home.bin"
  printf '#!/bin/sh\necho "codex-cli 0.50.0"\n' >"$home.bin/codex"
  chmod +x "$home.bin/codex"
  local -a conflicting=(GEMINI_API_KEY=sk-other-key-0123456789 GOOGLE_GEMINI_BASE_URL=http://elsewhere.test)
  local -a args=("${OFFLINE_GEMINI[@]}" --clients gemini,codex --catalog "$catalog" --dry-run)

  run_real_home 0 "${conflicting[@]}" -- "${args[@]}"
  expect_printed "环境变量冲突： GOOGLE_GEMINI_BASE_URL（当前程序的环境变量） 值为 http://elsewhere.test"
  expect_printed "环境变量冲突： GEMINI_API_KEY（当前程序的环境变量）"
  expect_not_printed "sk-other-key-0123456789"
  expect_printed "提醒： 这台电脑的环境变量里已经设置了 GOOGLE_GEMINI_BASE_URL、GEMINI_API_KEY，Gemini CLI 会优先用环境变量里的值"
  expect_printed "提醒： 当前本机 Codex 命令行版本为 0.50.0，低于 0.200.0，以下模型在客户端里会被隐藏：gpt-9-codex。"
  expect_printed "升级命令： npm install -g @openai/codex@latest"
  expect_printed "(dry-run：没有写入任何文件。加 --apply 实际写入)"

  # The same machine, --home given: no reminder at all.
  run_real_home 0 "${conflicting[@]}" -- "${args[@]}" --home "$home"
  expect_not_printed "环境变量冲突"
  expect_not_printed "提醒："
  expect_not_printed "升级命令"

  # No command line, but the desktop app's package folder: the hint only.
  rm "$home.bin/codex"
  mkdir -p "$home/AppData/Local/Packages/OpenAI.Codex_2p2nqsd0c76g0"
  run_real_home 0 -- "${args[@]}"
  expect_printed "提示： 如果在 Codex 桌面应用里看不到最新模型（如 gpt-9-codex，要求客户端版本 ≥ 0.200.0），请先到微软商店更新「ChatGPT」应用。"
  expect_not_printed "环境变量冲突"
  expect_not_printed "提醒："

  # Dry runs only: the home holds nothing but what the case put there.
  local left
  left=$(cd "$home" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  [ "$left" = "./AppData ./AppData/Local ./AppData/Local/Packages ./AppData/Local/Packages/OpenAI.Codex_2p2nqsd0c76g0 " ] ||
    problem "a dry run left files in the home: $left"
}

machine_case plan/readonly-skipped plan_readonly_skipped
machine_case plan/one-file-two-clients-by-link plan_one_file_two_clients_by_link
machine_case plan/one-file-two-clients-by-variable plan_one_file_two_clients_by_variable
machine_case plan/reminders plan_reminders
