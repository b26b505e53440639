// Version runs on Windows: CreateProcessW with a hidden window and
// CREATE_NO_WINDOW, standard output and error into one anonymous pipe,
// standard input from NUL, and the child inside a job object so that a
// time-out kills it together with everything it started (a .cmd runs node
// under cmd.exe, for example). The pipe is polled with PeekNamedPipe so the
// waiting thread never blocks in a read that a leftover process could keep
// open. The child inherits only its own two handles (runs on other threads
// must not get each other's pipe ends, which would keep a pipe open past its
// program's end) and starts in the system folder (cmd warns about a UNC
// current folder and switches away from it).
#include "platform/version_runner.hpp"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string_view>
#include <vector>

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

// The variable that hands a batch file's path to cmd.exe.
const wchar_t kBatchPathVar[] = L"QUELTO_SETUP_VERSION_PROGRAM";

std::wstring systemFolder() {
  wchar_t sys[MAX_PATH];
  UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(sys, n) : std::wstring(L"C:\\Windows\\System32");
}

// This process's environment block with NAME=VALUE added (any earlier
// NAME replaced), for CreateProcessW.
std::wstring environmentWith(const std::wstring& name, const std::wstring& value) {
  std::wstring block;
  if (wchar_t* env = GetEnvironmentStringsW()) {
    for (const wchar_t* p = env; *p != L'\0'; p += wcslen(p) + 1) {
      std::wstring_view entry(p);
      if (entry.size() > name.size() && entry[name.size()] == L'=' &&
          CompareStringOrdinal(entry.data(), static_cast<int>(name.size()), name.data(),
                               static_cast<int>(name.size()), TRUE) == CSTR_EQUAL) {
        continue;
      }
      block.append(entry);
      block.push_back(L'\0');
    }
    FreeEnvironmentStringsW(env);
  }
  block += name + L"=" + value;
  block.push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// The command line. A batch file cannot be started directly without
// CreateProcessW quietly handing it to cmd.exe with its own quoting rules, so
// it is given to the system's own cmd.exe explicitly (not %ComSpec%, which the
// environment could point elsewhere); /s keeps the outer quotes as written,
// /v:off keeps ! literal whatever the user's settings say. cmd expands
// %NAME% on its command line, so the path itself is not written there but
// handed over in a variable whose value cmd inserts once, unexpanded.
std::wstring commandLine(const std::string& path, std::wstring& application, std::wstring& environment) {
  std::wstring wpath = win32::Widen(path);
  if (endsWithFold(path, ".cmd") || endsWithFold(path, ".bat")) {
    application = systemFolder() + L"\\cmd.exe";
    environment = environmentWith(kBatchPathVar, wpath);
    return L"cmd.exe /d /v:off /s /c \"\"%" + std::wstring(kBatchPathVar) + L"%\" --version\"";
  }
  application = wpath;
  return L"\"" + wpath + L"\" --version";
}

// The attribute list that lets the child inherit exactly `handles`.
class InheritOnly {
 public:
  explicit InheritOnly(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (InitializeProcThreadAttributeList(list, 1, 0, &size)) {
      initialised_ = true;
      ok_ = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr) != 0;
    }
  }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;
  ~InheritOnly() {
    if (initialised_) DeleteProcThreadAttributeList(list());
  }
  bool ok() const { return ok_; }
  LPPROC_THREAD_ATTRIBUTE_LIST list() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

 private:
  std::vector<HANDLE> handles_;
  std::vector<unsigned char> storage_;
  bool initialised_ = false;
  bool ok_ = false;
};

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

  if (nul.h == nullptr) return core::Fail(startError(path, GetLastError()));
  InheritOnly ownHandles({writeEnd.h, nul.h});
  if (!ownHandles.ok()) return core::Fail(startError(path, GetLastError()));

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nul.h;
  startup.StartupInfo.hStdOutput = writeEnd.h;
  startup.StartupInfo.hStdError = writeEnd.h;
  startup.lpAttributeList = ownHandles.list();
  DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
  win32::hideWindow(startup.StartupInfo, flags);

  std::wstring application, environment;
  std::wstring cmd = commandLine(path, application, environment);
  const std::wstring folder = systemFolder();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(application.c_str(), cmd.data(), nullptr, nullptr, TRUE, flags,
                      environment.empty() ? nullptr : environment.data(), folder.c_str(),
                      &startup.StartupInfo, &info)) {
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
