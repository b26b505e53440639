// The lock that keeps two copies of the program (the wizard and a command
// line, or two wizards) from applying or restoring in one home at the same
// time: each would remove the other's temporary files, and the later one
// would back up and restore what the earlier one was half-way through.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "apply/env.hpp"
#include "core/error.hpp"
#include "platform/file_lock.hpp"

namespace apply {

/// How long a second copy waits for the first before it gives up.
inline constexpr std::chrono::milliseconds kWriteLockWait{3000};

/// The error of a second copy that gave up waiting.
inline constexpr const char* kBusyMessage =
    "另一个 quelto 配置助手正在写入或恢复配置，请等它完成后再试；没有改动任何文件";

/// Held while one copy writes. Letting go removes the lock file (a copy
/// waiting for it then takes a new one), and the program's folder when
/// taking the lock made it and nothing else was put there since: a run that
/// wrote nothing leaves nothing behind.
class WriteLock {
 public:
  WriteLock(platform::FileLock lock, std::string folder, bool madeFolder)
      : lock_(std::move(lock)), folder_(std::move(folder)), madeFolder_(madeFolder) {}
  ~WriteLock();
  WriteLock(WriteLock&&) noexcept = default;
  WriteLock& operator=(WriteLock&&) = delete;
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  platform::FileLock lock_;
  std::string folder_;
  bool madeFolder_ = false;
};

/// Takes the lock file "lock" in env.AppDir() (made owner-only with its
/// folder when missing), waiting up to `wait` for another holder. Errors:
/// kBusyMessage after the wait; "创建备份目录失败：..." when the folder cannot
/// be made, "锁定 <path> 失败：..." when the file cannot be made or opened.
core::Result<WriteLock> LockForWriting(const Env& env, std::chrono::milliseconds wait = kWriteLockWait);

}  // namespace apply
