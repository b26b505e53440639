// The process list of Windows: a toolhelp snapshot, each program's full path
// from QueryFullProcessImageNameW where the process can be opened.
#include "platform/processes.hpp"

#include <windows.h>
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include "core/text.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

namespace {

// Gives an empty path when the process cannot be opened or the query fails.
std::string imagePath(DWORD pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (h == nullptr) return {};
  std::wstring buf(32768, L'\0');
  // Goes in as the buffer's capacity and comes back as the path's length without the terminator.
  DWORD size = static_cast<DWORD>(buf.size());
  std::string path;
  if (QueryFullProcessImageNameW(h, 0, buf.data(), &size))
    path = win32::Narrow(std::wstring_view(buf.data(), size));
  CloseHandle(h);
  return path;
}

}  // namespace

// A process whose path cannot be read is still listed, with its name and an empty Path; only a
// failed snapshot fails the whole call.
core::Result<std::vector<Process>> ListProcesses() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) {
    return core::Fail("读取进程列表失败：" + win32::ErrorText(GetLastError()));
  }
  std::vector<Process> out;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set first.
  entry.dwSize = sizeof(entry);
  for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry)) {
    // The scan stops at MAX_PATH, so it stays inside szExeFile even without a terminator.
    size_t len = 0;
    while (len < MAX_PATH && entry.szExeFile[len] != L'\0') ++len;
    Process p;
    p.Name = win32::Narrow(std::wstring_view(entry.szExeFile, len));
    p.Path = imagePath(entry.th32ProcessID);
    out.push_back(std::move(p));
  }
  CloseHandle(snap);
  return out;
}

}  // namespace platform
