#include "apply/write_lock.hpp"

#include "platform/file_system.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

constexpr const char* kLockName = "lock";

}  // namespace

WriteLock::~WriteLock() {
  if (!lock_.Held()) return;
  // No lock file stays behind, and no folder made only to hold it.
  lock_.RemoveAndRelease();
  if (madeFolder_) (void)platform::RemoveEmptyFolder(folder_);
}

core::Result<WriteLock> LockForWriting(const Env& env, std::chrono::milliseconds wait) {
  const std::string folder = env.AppDir();
  const std::string path = platform::JoinPath({folder, kLockName});
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    const bool madeFolder = platform::SystemFileSystem()->Kind(folder) == platform::PathKind::Missing;
    if (auto made = platform::MakeDirs(folder, 0700); !made) {
      // The folder that holds the backups too.
      return core::Fail(core::Error::Wrap("创建备份目录失败：", made.error()));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto lock = platform::LockFile(path, std::max(left, std::chrono::milliseconds(0)));
    // The copy before may have removed the folder as it let go: make it again.
    if (!lock && lock.error().Kind() == core::ErrorKind::NotFound &&
        std::chrono::steady_clock::now() < deadline) {
      continue;
    }
    if (!lock) return core::Fail(core::Error::Wrap("锁定 " + path + " 失败：", lock.error()));
    if (!*lock) return core::Fail(core::Error(kBusyMessage));
    return WriteLock(std::move(**lock), folder, madeFolder);
  }
}

}  // namespace apply
