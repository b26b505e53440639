// A lock that other processes see: two copies of the program that would
// write the same files take it first, and the second waits or gives up.
// It is held on an open lock file (flock on POSIX, LockFileEx on Windows),
// so it goes away with the process that holds it, also when that process is
// killed. A second lock on the same file in the same process is refused as
// well, so one process can play both copies in a test.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace platform {

class FileLock {
 public:
  FileLock() = default;
  FileLock(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return handle_ != -1; }

  /// Deletes the lock file while the lock is still held, then lets go. A
  /// process waiting for it notices that its file is gone and takes the
  /// lock on a new one.
  void RemoveAndRelease();

 private:
  void release();

  std::string path_;
  std::intptr_t handle_ = -1;  ///< the file descriptor or HANDLE, -1 when none
};

/// Takes the lock of the file `path`, created owner-only when missing (its
/// folder must exist: NotFound otherwise), trying again until `wait` has
/// passed. No lock (nullopt) when another holder kept it all that time; an
/// error when the file cannot be created or opened, or is not a plain file.
core::Result<std::optional<FileLock>> LockFile(const std::string& path, std::chrono::milliseconds wait);

}  // namespace platform
