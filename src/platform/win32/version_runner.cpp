// Version runs on Windows: CreateProcessW with a hidden window and
// CREATE_NO_WINDOW, standard output and error into one anonymous pipe,
// standard input from NUL, and the child inside a job object so that a
// time-out kills it together with everything it started (a .cmd runs node
// under cmd.exe, for example). The pipe is polled with PeekNamedPipe so the
// waiting thread never blocks in a read that a leftover process could keep
// open.
#include "platform/version_runner.hpp"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "core/text.hpp"
#include "platform/win32/hide_window.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

namespace {

constexpr size_t kMaxOutput = 64 * 1024;

struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  explicit Handle(HANDLE v) : h(v == INVALID_HANDLE_VALUE ? nullptr : v) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  void reset() {
    if (h != nullptr) CloseHandle(h);
    h = nullptr;
  }
};

core::Error startError(const std::string& path, DWORD code) {
  return core::Error(core::Sprintf("启动 %s 失败：%s", path.c_str(), win32::ErrorText(code).c_str()));
}

bool endsWithFold(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         core::EqualFoldASCII(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

// The command line. A batch file cannot be started directly without
// CreateProcessW quietly handing it to cmd.exe with its own quoting rules, so
// it is given to the system's own cmd.exe explicitly (not %ComSpec%, which the
// environment could point elsewhere); /s keeps the outer quotes as written.
std::wstring commandLine(const std::string& path, std::wstring& application) {
  std::wstring wpath = win32::Widen(path);
  if (endsWithFold(path, ".cmd") || endsWithFold(path, ".bat")) {
    wchar_t sys[MAX_PATH];
    UINT n = GetSystemDirectoryW(sys, MAX_PATH);
    application = std::wstring(sys, n) + L"\\cmd.exe";
    return L"cmd.exe /d /s /c \"\"" + wpath + L"\" --version\"";
  }
  application = wpath;
  return L"\"" + wpath + L"\" --version";
}

using Clock = std::chrono::steady_clock;

// Appends what the pipe holds now, stopping at the deadline even when the
// writer never pauses; false once every writer has closed the pipe.
bool drain(HANDLE pipe, Clock::time_point deadline, std::string& out) {
  while (Clock::now() < deadline) {
    DWORD avail = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr)) return false;
    if (avail == 0) return true;
    char buf[4096];
    DWORD got = 0;
    if (!ReadFile(pipe, buf, std::min<DWORD>(avail, sizeof buf), &got, nullptr)) return false;
    out.append(buf, std::min<size_t>(got, kMaxOutput - std::min(kMaxOutput, out.size())));
  }
  return true;
}

}  // namespace

core::Result<std::string> RunVersionWithTimeout(const std::string& path, std::chrono::milliseconds timeout) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE rd = nullptr, wr = nullptr;
  if (!CreatePipe(&rd, &wr, &inherit, 0)) return core::Fail(startError(path, GetLastError()));
  Handle readEnd(rd), writeEnd(wr);
  SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
  Handle nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                         nullptr));

  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (job.h != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.h;
  startup.hStdOutput = writeEnd.h;
  startup.hStdError = writeEnd.h;
  DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
  win32::hideWindow(startup, flags);

  std::wstring application;
  std::wstring cmd = commandLine(path, application);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(application.c_str(), cmd.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                      &startup, &info)) {
    return core::Fail(startError(path, GetLastError()));
  }
  Handle process(info.hProcess), thread(info.hThread);
  // Without a job (assigning can fail on old systems) a time-out still kills
  // the program itself.
  bool inJob = job.h != nullptr && AssignProcessToJobObject(job.h, process.h);
  ResumeThread(thread.h);
  writeEnd.reset();
  nul.reset();

  const auto deadline = Clock::now() + timeout;
  std::string out;
  bool open = true, exited = false;
  while (!exited) {
    if (open) open = drain(readEnd.h, deadline, out);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    exited = WaitForSingleObject(process.h, static_cast<DWORD>(std::min<long long>(left.count(), 5))) ==
             WAIT_OBJECT_0;
  }
  if (exited && open) drain(readEnd.h, Clock::now() + std::chrono::milliseconds(100), out);

  DWORD code = 0;
  if (exited) GetExitCodeProcess(process.h, &code);
  // Whatever the program left running goes with the job; on time-out the
  // program itself goes too.
  if (inJob) TerminateJobObject(job.h, 1);
  if (!exited) {
    if (!inJob) TerminateProcess(process.h, 1);
    WaitForSingleObject(process.h, 5000);
    return core::Fail(core::Error(core::Sprintf("%s 超过 %lld 毫秒没有结束，已终止", path.c_str(),
                                                static_cast<long long>(timeout.count())),
                                  core::ErrorKind::Timeout));
  }
  if (code != 0)
    return core::Fail(core::Sprintf("%s 退出码 %lu", path.c_str(), static_cast<unsigned long>(code)));
  return out;
}

}  // namespace platform
