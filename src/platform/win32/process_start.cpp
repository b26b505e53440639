// A started program on Windows. Ending it first posts WM_CLOSE to its
// top-level windows (a browser then shuts down in order), and terminates it
// after two seconds.
#include "platform/process_start.hpp"

#include <windows.h>

#include <chrono>
#include <thread>

#include "core/text.hpp"
#include "platform/win32/command_line.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

namespace {

// Carries the process id into findWindowOf and the answer back out, through the one LPARAM that
// EnumWindows passes along.
struct WindowSearch {
  DWORD pid;
  bool found = false;
};

BOOL CALLBACK findWindowOf(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->pid && IsWindowVisible(window)) {
    search->found = true;
    // FALSE stops the enumeration at the first match. EnumWindows then returns FALSE as well, so
    // callers read found and not its result.
    return FALSE;
  }
  return TRUE;
}

// Returns TRUE even after a match, so each visible top-level window of the process gets its
// WM_CLOSE. Posting does not wait for the window to react.
BOOL CALLBACK closeWindowOf(HWND window, LPARAM pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(pid) && IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// Owns the process handle. Closing it does not end the program, but while it is open Windows does
// not reuse the process id, so matching windows by pid_ stays reliable.
class Win32Process : public StartedProcess {
 public:
  Win32Process(HANDLE process, DWORD pid) : process_(process), pid_(pid) {}
  ~Win32Process() override { CloseHandle(process_); }

  // A process handle becomes signaled on exit, so a wait of zero milliseconds that times out means
  // the program still runs.
  bool Running() override { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

  bool ShowsWindows() override {
    if (!Running()) return false;
    WindowSearch search{pid_};
    EnumWindows(findWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  void End() override {
    if (!Running()) return;
    EnumWindows(closeWindowOf, static_cast<LPARAM>(pid_));
    if (WaitForSingleObject(process_, 2000) == WAIT_TIMEOUT) {
      TerminateProcess(process_, 1);
      // TerminateProcess only starts the ending, so this waits up to two more seconds for the
      // exit. End can therefore block for about four seconds.
      WaitForSingleObject(process_, 2000);
    }
  }

 private:
  HANDLE process_;
  DWORD pid_;
};

}  // namespace

core::Result<std::unique_ptr<StartedProcess>> StartProcess(const std::string& path,
                                                           const std::vector<std::string>& args) {
  std::vector<std::wstring> parts{win32::Widen(path)};
  for (const auto& a : args) parts.push_back(win32::Widen(a));
  // The path is also the first part of the command line, where the program expects its own name.
  // CreateProcessW may write to this buffer, so it must not be const.
  std::wstring command = win32::JoinCommandLine(parts);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(parts[0].c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &si, &pi)) {
    DWORD code = GetLastError();
    return core::Fail(core::Sprintf("启动 %s 失败：%s", path.c_str(), win32::ErrorText(code).c_str()));
  }
  // Only the process handle is kept; it passes to the Win32Process, which closes it.
  CloseHandle(pi.hThread);
  return std::unique_ptr<StartedProcess>(new Win32Process(pi.hProcess, pi.dwProcessId));
}

}  // namespace platform
