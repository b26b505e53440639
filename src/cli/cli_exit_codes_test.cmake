# Runs the built program (through the emulator when cross-compiling) and
# checks its exit codes and where its output goes.
#   cmake -DPROGRAM=<quelto-setup> [-DEMULATOR=<wine>] -DWORK=<scratch folder> -P cli_exit_codes_test.cmake
# Natively and under Wine the output is standard output (here a pipe, as a
# script capturing the output has it), HOME points into WORK natively, and
# under Wine no cli-output.txt appears in the prefix's own user folder: a
# redirected output is written where it was sent.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/temp-home")

set(failures 0)

function(expect_run code pattern)
  set(args ${ARGN})
  set(env_args --unset=QUELTO_KEY)
  if(NOT EMULATOR)
    list(APPEND env_args "HOME=${WORK}/home")
  endif()
  if(EMULATOR)
    file(GLOB outputs "$ENV{WINEPREFIX}/drive_c/users/*/.quelto-setup/cli-output.txt")
    if(outputs)
      file(REMOVE ${outputs})
    endif()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${env_args} ${EMULATOR} ${PROGRAM} ${args}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(EMULATOR)
    file(GLOB outputs "$ENV{WINEPREFIX}/drive_c/users/*/.quelto-setup/cli-output.txt")
    if(outputs)
      message(SEND_ERROR "quelto-setup ${args}: wrote ${outputs} instead of its standard output")
    endif()
  endif()
  if(NOT rc STREQUAL "${code}")
    message(SEND_ERROR "quelto-setup ${args}: exit code ${rc}, want ${code}\n${out}${err}")
    return()
  endif()
  if(NOT out MATCHES "${pattern}")
    message(SEND_ERROR "quelto-setup ${args}: output does not match \"${pattern}\":\n${out}")
  endif()
endfunction()

expect_run(0 "^quelto 配置助手 命令行模式\n.*参数：\n  --apply " --help)
expect_run(0 "参数：" -h --line CN)
expect_run(2 "^未知选项 --bogus\nquelto 配置助手" --apply --bogus)
expect_run(2 "^--line 只能是 default 或 cn\n$" --apply --line CN)
expect_run(2 "^缺少 --key\n$" --dry-run --home "${WORK}/temp-home")
expect_run(1 "" --restore --apply --home "${WORK}/temp-home")

# Window mode leaves the command line's output alone: when the host fails
# (here the browser named by QUELTO_SETUP_BROWSER cannot be started), its
# one "Error: " line goes to standard error and the exit code is 0.
function(expect_window_error pattern)
  set(env_args --unset=QUELTO_KEY "QUELTO_SETUP_BROWSER=${WORK}/no-such-browser")
  if(EMULATOR)
    file(GLOB outputs "$ENV{WINEPREFIX}/drive_c/users/*/.quelto-setup/cli-output.txt")
    if(outputs)
      file(REMOVE ${outputs})
    endif()
  else()
    list(APPEND env_args "HOME=${WORK}/home")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${env_args} ${EMULATOR} ${PROGRAM} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc STREQUAL "0")
    message(SEND_ERROR "window mode ${ARGN}: exit code ${rc}, want 0\n${out}${err}")
  endif()
  if(NOT out STREQUAL "")
    message(SEND_ERROR "window mode ${ARGN}: wrote to standard output:\n${out}")
  endif()
  if(NOT err MATCHES "${pattern}")
    message(SEND_ERROR "window mode ${ARGN}: standard error does not match \"${pattern}\":\n${err}")
  endif()
  if(EMULATOR)
    file(GLOB outputs "$ENV{WINEPREFIX}/drive_c/users/*/.quelto-setup/cli-output.txt")
    if(outputs)
      message(SEND_ERROR "window mode ${ARGN}: created ${outputs}")
    endif()
  endif()
endfunction()

expect_window_error("(^|\n)Error: 无法启动 QUELTO_SETUP_BROWSER 指定的程序：[^\n]+\n$")
expect_window_error("(^|\n)Error: 无法启动 QUELTO_SETUP_BROWSER 指定的程序：[^\n]+\n$" --offline help)

# None of these runs may write into the home folder they were given.
file(GLOB written "${WORK}/temp-home/*")
if(written)
  message(SEND_ERROR "a run wrote into --home: ${written}")
endif()
if(NOT EMULATOR)
  file(GLOB_RECURSE written "${WORK}/home/*")
  if(written)
    message(SEND_ERROR "a run wrote into the home folder: ${written}")
  endif()
endif()
