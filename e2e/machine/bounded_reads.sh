# Every read is bounded: a pipe, a device or a huge file where a client file
# or the catalog should be is refused with a message naming it, at once.
# Sourced by e2e/machine/run.sh.

OFFLINE_CODEX=(--offline --platform openai --base http://127.0.0.1:9/v1 --key "$KEY" --clients codex)

# A pipe as a client file: a plain open would wait for a writer for ever.
reads_pipe_as_client_file() {
  [ "$platform" = wine ] && { skip "Windows has no pipes in folders"; return; }
  mkdir -p "$home/.claude"
  mkfifo "$home/.claude/settings.json"
  run_cli 1 "${OFFLINE_CLAUDE[@]}" --dry-run
  expect_printed "$home/.claude/settings.json"
  expect_printed "不是普通文件"
  [ -p "$home/.claude/settings.json" ] || problem "the pipe is gone"
}

# A device as the catalog never ends.
reads_device_as_catalog() {
  [ "$platform" = wine ] && { skip "no /dev under Windows"; return; }
  run_cli 1 "${OFFLINE_CODEX[@]}" --catalog /dev/zero --dry-run
  expect_printed "/dev/zero"
  expect_printed "不是普通文件"
}

# A catalog file is read up to the bound of a downloaded one.
reads_catalog_beyond_32_mib() {
  truncate -s $((32 * 1024 * 1024 + 1)) "$home/catalog.json"
  run_cli 1 "${OFFLINE_CODEX[@]}" --catalog "$(host_path "$home/catalog.json")" --dry-run
  expect_printed "catalog.json"
  expect_printed "文件大于 32 MiB"
}

# A client file beyond 1 GiB (sparse: it takes no disk) is refused unread.
reads_client_file_beyond_1_gib() {
  mkdir -p "$home/.claude"
  truncate -s $((1024 * 1024 * 1024 + 1)) "$home/.claude/settings.json"
  run_cli 1 "${OFFLINE_CLAUDE[@]}" --dry-run
  expect_printed "settings.json"
  expect_printed "文件大于 1 GiB"
}

machine_case reads/pipe-as-client-file reads_pipe_as_client_file
machine_case reads/device-as-catalog reads_device_as_catalog
machine_case reads/catalog-beyond-32-mib reads_catalog_beyond_32_mib
machine_case reads/client-file-beyond-1-gib reads_client_file_beyond_1_gib
