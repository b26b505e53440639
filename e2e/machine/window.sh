# The wizard's window on a shared machine: what another local user can see
# of a running window, how a stop request ends it, and how long it waits for
# a page that never comes. Sourced by e2e/machine/run.sh; Linux only (the
# browser stand-in is a shell script).

# start_window [--as UID] [ENV=VALUE...]: starts the program in window mode
# on $home in the background, a stand-in "chromium" first on PATH that notes
# its process id in $browser_pid_file and stays until ended. Sets window_pid.
start_window() {
  local -a as=()
  local bin=$home.bin
  rm -rf "$bin"
  mkdir -p "$bin"
  if [ "${1:-}" = --as ]; then
    as=(setpriv --reuid "$2" --regid "$2" --clear-groups)
    chown "$2:$2" "$bin"
    shift 2
  fi
  browser_pid_file=$bin/browser-pid
  # Not exec'd: the process keeps its command line, as a browser does.
  printf '#!/bin/sh\ntrap '"'"'kill $!; exit 0'"'"' TERM INT\necho $$ >"%s"\nsleep 60 &\nwait\n' \
    "$browser_pid_file" >"$bin/chromium"
  chmod 755 "$bin" "$bin/chromium"
  "${as[@]}" env -i PATH="$bin:/usr/bin:/bin" HOME="$home" LANG=C.UTF-8 "${clear_vars[@]}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@" \
    "$program" >"$out" 2>"$out.err" </dev/null &
  window_pid=$!
}

# wait_for FILE: up to 10 s for FILE to exist and hold something.
wait_for() {
  local i
  for i in $(seq 200); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# ends_within SECONDS PID: whether the process has ended within SECONDS.
ends_within() {
  local i
  for i in $(seq $(($1 * 20))); do
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

# The victim (uid 4321) runs the wizard in a home that others may read, as
# homes often are; another user (uid 4322) looks wherever they can for the
# token, and cannot call the bridge with anything they find.
window_other_user() {
  [ "$platform" = wine ] && { skip "a Linux browser stand-in"; return; }
  [ "$(id -u)" -eq 0 ] || { skip "needs root for a second user"; return; }
  chown 4321:4321 "$home"
  chmod 755 "$home"
  start_window --as 4321
  wait_for "$browser_pid_file" || { problem "no browser was started: $(cat "$out.err")"; kill "$window_pid"; return; }
  local browser launch
  browser=$(cat "$browser_pid_file")
  launch=$(ls "$home"/.quelto-setup/launch-*.html 2>/dev/null | head -1)
  [ -n "$launch" ] || problem "no launch file in .quelto-setup"
  expect_mode "$launch" 600
  expect_owner "$launch" 4321:4321
  expect_mode "$home/.quelto-setup/webview" 700
  local url token port
  url=$(grep -o 'url=http://127.0.0.1:[0-9]*/#[0-9a-f]*' "$launch" | head -1)
  url=${url#url=}
  token=${url##*#}
  port=${url#http://127.0.0.1:}
  port=${port%%/*}
  [ ${#token} -ge 32 ] || problem "no token in the launch file: $url"
  tr '\0' '\n' <"/proc/$browser/cmdline" | grep -qx -- "--app=file://$launch" ||
    problem "the browser was not started on the launch file: $(tr '\0' ' ' <"/proc/$browser/cmdline")"

  # Everything the other user can read: the command lines and environments
  # of the two processes, and the launch file and browser folder.
  local seen=$home.seen
  setpriv --reuid 4322 --regid 4322 --clear-groups sh -c "
    for p in $window_pid $browser; do
      tr '\0' '\n' </proc/\$p/cmdline; tr '\0' '\n' </proc/\$p/environ
    done 2>/dev/null
    cat '$launch' 2>/dev/null
    find '$home/.quelto-setup' -type f -exec cat {} + 2>/dev/null" >"$seen"
  [ -s "$seen" ] || problem "the other user saw not even the command lines"
  grep -q "$token" "$seen" && problem "the other user can read the token"
  grep -q "127.0.0.1:$port" "$seen" && problem "the other user can read the page's address"
  local found call
  for found in $(grep -oE '[0-9a-f]{32,}' "$seen" | sort -u) wrong; do
    call=$(setpriv --reuid 4322 --regid 4322 --clear-groups curl -s -o /dev/null -w '%{http_code}' \
      -X POST -H "X-Quelto-Token: $found" --data '[]' "http://127.0.0.1:$port/api/Init")
    [ "$call" = 403 ] || problem "a call with '$found' got $call"
  done

  # The page connects (as the browser would, with the launch file's token):
  # the launch file goes at once, and the window ends 5 s after the page.
  setpriv --reuid 4321 --regid 4321 --clear-groups curl -s -N --data '' -H "X-Quelto-Token: $token" \
    "http://127.0.0.1:$port/presence" >/dev/null &
  local page=$!
  local i
  for i in $(seq 40); do [ -e "$launch" ] || break; sleep 0.05; done
  [ -e "$launch" ] && problem "the launch file stayed after the page connected"
  kill "$page"
  ends_within 10 "$window_pid" || { problem "the program did not end after the page left"; kill "$window_pid"; }
  ends_within 2 "$browser" || { problem "the browser it started was left running"; kill "$browser"; }
  wait "$window_pid" 2>/dev/null
  [ -z "$(ls "$home"/.quelto-setup/launch-* 2>/dev/null)" ] || problem "a launch file was left behind"
}

# Ctrl-C or a termination signal ends the program and the browser it started.
window_stop_signals() {
  [ "$platform" = wine ] && { skip "POSIX signals"; return; }
  local sig
  for sig in INT TERM; do
    start_window
    wait_for "$browser_pid_file" || { problem "SIG$sig: no browser was started: $(cat "$out.err")"; kill "$window_pid"; continue; }
    local browser
    browser=$(cat "$browser_pid_file")
    sleep 0.3
    kill -s "$sig" "$window_pid"
    ends_within 5 "$window_pid" || { problem "SIG$sig: the program is still running"; kill -9 "$window_pid"; }
    ends_within 2 "$browser" || { problem "SIG$sig: the browser it started is still running"; kill "$browser"; }
    wait "$window_pid" 2>/dev/null
    [ -z "$(ls "$home"/.quelto-setup/launch-* 2>/dev/null)" ] || problem "SIG$sig: a launch file was left behind"
  done
}

# Started with QUELTO_SETUP_BROWSER=none and never visited, it ends after its
# limit (shortened here) with a line that says so.
window_no_visit() {
  [ "$platform" = wine ] && { skip "the program's standard streams under Wine"; return; }
  start_window QUELTO_SETUP_BROWSER=none QUELTO_SETUP_NO_VISIT_SECONDS=2
  ends_within 8 "$window_pid" || { problem "still running long after the limit"; kill "$window_pid"; }
  wait "$window_pid" 2>/dev/null
  grep -qE '^http://127\.0\.0\.1:[0-9]+/#[0-9a-f]+$' "$out" || problem "the address was not printed: $(cat "$out")"
  grep -qx 'Error: 2 秒内没有人打开配置向导的地址，本程序已退出。需要时请重新打开本程序。' "$out.err" ||
    problem "no line says why it ended: $(cat "$out.err")"
}

# Another program's idle and slow connections: the page's call is answered
# at once, and a connection sending a byte every 2 s does not keep the
# program running after the page has gone.
window_stalled_connections() {
  [ "$platform" = wine ] && { skip "bash's /dev/tcp on the Linux side"; return; }
  start_window QUELTO_SETUP_BROWSER=none
  wait_for "$out" || { problem "no address was printed: $(cat "$out.err")"; kill "$window_pid"; return; }
  local url token port
  url=$(head -1 "$out")
  token=${url##*#}
  port=${url#http://127.0.0.1:}
  port=${port%%/*}
  curl -s -N --data '' -H "X-Quelto-Token: $token" "http://127.0.0.1:$port/presence" >/dev/null &
  local page=$!
  sleep 0.5  # the page is there first, as a page that was opened is
  local -a idle=()
  local i fd
  for i in $(seq 200); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port" && idle+=("$fd")
  done
  local began took code
  began=$(date +%s%N)
  code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 30 -X POST -H "X-Quelto-Token: $token" \
    --data '[]' "http://127.0.0.1:$port/api/HasBackup")
  took=$((($(date +%s%N) - began) / 1000000))
  [ "$code" = 200 ] || problem "the page's call behind 200 idle connections got $code"
  [ "$took" -lt 3000 ] || problem "the page's call behind 200 idle connections took $took ms"
  for fd in "${idle[@]}"; do exec {fd}>&-; done
  (
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    while printf G >&3 2>/dev/null; do sleep 2; done
  ) &
  local slow=$!
  sleep 0.5
  kill "$page"
  ends_within 15 "$window_pid" || { problem "a slow connection kept the program running"; kill "$window_pid"; }
  wait "$window_pid" 2>/dev/null
  kill "$slow" 2>/dev/null
  wait "$slow" 2>/dev/null
}

machine_case window/other-user window_other_user
machine_case window/stalled-connections window_stalled_connections
machine_case window/stop-signals window_stop_signals
machine_case window/no-visit window_no_visit
