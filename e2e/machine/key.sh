# A key no service issues (a line break inside, as a copy from a chat brings
# it) is refused before anything is sent or written, with a message that
# says where, on every platform. Sourced by e2e/machine/run.sh.

key_with_a_line_break() {
  run_cli 2 --offline --platform anthropic --base http://127.0.0.1:9/v1 --key "$KEY"$'\r\nX-Injected: yes' \
    --clients claude --apply
  expect_printed "Key 的第 25 个字符是控制字符（U+000D），Key 里不会有它。"
  local left
  left=$(cd "$home" && find . -mindepth 1 ! -path './.quelto-setup' ! -path './.quelto-setup/cli-output.txt')
  [ -z "$left" ] || problem "files were written:"$'\n'"$left"
}

machine_case key/line-break-refused key_with_a_line_break
