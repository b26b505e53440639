#include "platform/file_lock.hpp"

#include <windows.h>

#include <thread>
#include <utility>

#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

namespace {

constexpr std::chrono::milliseconds kPoll{50};

HANDLE asHandle(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

core::Error lockError(const char* op, const std::string& path, DWORD code) {
  return win32::SystemError(std::string(op) + " " + path + ": ", code);
}

}  // namespace

void FileLock::release() {
  // Closing the handle ends its lock.
  if (handle_ != -1) CloseHandle(asHandle(handle_));
  handle_ = -1;
}

void FileLock::RemoveAndRelease() {
  // Every handle of the lock file allows deleting, so the name goes as soon
  // as the last waiter has closed its own.
  if (handle_ != -1) (void)DeleteFileW(win32::Widen(path_).c_str());
  release();
}

core::Result<std::optional<FileLock>> LockFile(const std::string& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const std::wstring wpath = win32::Widen(path);
  while (true) {
    const bool late = std::chrono::steady_clock::now() >= deadline;
    HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      // A lock file its holder is deleting refuses to open until the
      // holder has let go: wait for that like for the lock itself.
      if (code != ERROR_ACCESS_DENIED || late) return core::Fail(lockError("open", path, code));
      std::this_thread::sleep_for(kPoll);
      continue;
    }
    FileLock candidate(path, reinterpret_cast<std::intptr_t>(h));
    if (GetFileType(h) != FILE_TYPE_DISK) return core::Fail(core::Error(path + " 不是普通文件"));
    OVERLAPPED at{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      // The holder before may have deleted the file while we waited.
      FILE_STANDARD_INFO info{};
      if (GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) && info.DeletePending)
        continue;
      return std::optional<FileLock>(std::move(candidate));
    }
    const DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING)
      return core::Fail(lockError("lock", path, code));
    if (late) return std::optional<FileLock>();
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace platform
