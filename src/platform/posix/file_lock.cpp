#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/files.hpp"
#include "platform/posix/system_message.hpp"

namespace platform {

namespace {

constexpr std::chrono::milliseconds kPoll{50};

core::Error lockError(const char* op, const std::string& path, int err) {
  return posix::SystemError(std::string(op) + " " + path + ": ", err);
}

// Run as root in another user's home, the lock file gets the folder's owner,
// as every file the program makes there does: the user's own next run must
// be able to open it.
void adoptFolderOwner(const std::string& path, int fd, const struct stat& st) {
  if (::geteuid() != 0) return;
  struct stat dir;
  if (::stat(ParentPath(path).c_str(), &dir) != 0) return;
  if (st.st_uid != dir.st_uid || st.st_gid != dir.st_gid) (void)::fchown(fd, dir.st_uid, dir.st_gid);
}

}  // namespace

void FileLock::release() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

void FileLock::RemoveAndRelease() {
  if (handle_ != -1) (void)::unlink(path_.c_str());
  release();
}

core::Result<std::optional<FileLock>> LockFile(const std::string& path, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    // O_NOFOLLOW and O_NONBLOCK: a link or a pipe in its place is refused
    // below, never followed or waited on.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return core::Fail(lockError("open", path, errno));
    FileLock candidate(path, fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) return core::Fail(lockError("stat", path, errno));
    if (!S_ISREG(st.st_mode)) return core::Fail(core::Error(path + " 不是普通文件"));
    adoptFolderOwner(path, fd, st);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The holder before may have removed the file while we waited: a lock
      // on a file no longer there keeps no one else out.
      struct stat now;
      if (::stat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
        return std::optional<FileLock>(std::move(candidate));
      }
      continue;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return core::Fail(lockError("flock", path, errno));
    if (std::chrono::steady_clock::now() >= deadline) return std::optional<FileLock>();
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace platform
