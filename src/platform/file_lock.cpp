// What both systems' locks share: a lock is owned by one value, moved, and
// let go when that value goes; release() is each system's own.
#include "platform/file_lock.hpp"

#include <utility>

namespace platform {

FileLock::~FileLock() {
  release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

}  // namespace platform
