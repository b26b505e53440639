// Every change to the file system that applying, restoring and the cleanup
// of a killed run's leftovers make, as one capability: the operations of
// files.hpp that write, rename, link, clone, delete or make folders. Logic
// receives it as a value (apply::Env::Writes), so that a test can wrap the
// system's one and make any chosen call fail, or stop every call from a
// chosen one on as a killed process would, and check what is left on disk.
//
// Each operation has the contract of its namesake in files.hpp.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace platform {

class FileWrites {
 public:
  virtual ~FileWrites() = default;

  virtual core::Status WriteNewFile(const std::string& path, std::span<const std::string_view> pieces,
                                    unsigned perms, const std::string& like) const = 0;
  virtual core::Status RenameReplace(const std::string& from, const std::string& to) const = 0;
  virtual core::Status RemoveFile(const std::string& path) const = 0;
  virtual core::Status RemoveEmptyFolder(const std::string& path) const = 0;
  virtual bool CloneOrLinkFile(const std::string& from, const std::string& to) const = 0;
  virtual core::Status MakeDir(const std::string& path, unsigned perms) const = 0;
  virtual core::Status MakeDirs(const std::string& path, unsigned perms) const = 0;
  virtual core::Status SetFilePerms(const std::string& path, unsigned perms) const = 0;
  virtual core::Status CopyOwner(const std::string& from, const std::string& to) const = 0;

  /// WriteNewFile of bytes in one piece, not replacing anything.
  core::Status WriteNewFile(const std::string& path, std::string_view bytes, unsigned perms) const {
    return WriteNewFile(path, std::span<const std::string_view>(&bytes, 1), perms, {});
  }
};

/// The file system of this computer (one shared object).
std::shared_ptr<const FileWrites> SystemFileWrites();

}  // namespace platform
