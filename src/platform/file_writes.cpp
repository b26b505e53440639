/*
 * Puts the system's real write operations behind the FileWrites interface. A call goes straight to
 * the free function of the same name, and its result comes back unchanged. The object has no state
 * of its own, so one instance serves the whole program.
 */
#include "platform/file_writes.hpp"

#include "platform/files.hpp"

namespace platform {

namespace {

// The using-declaration keeps the base's single-piece WriteNewFile visible; the override below
// would otherwise hide it.
class SystemWrites final : public FileWrites {
 public:
  using FileWrites::WriteNewFile;

  core::Status WriteNewFile(const std::string& path, std::span<const std::string_view> pieces, unsigned perms,
                            const std::string& like) const override {
    // The platform:: qualifier matters here and in the methods below: the bare name would find the
    // member itself and recurse without end.
    return platform::WriteNewFile(path, pieces, perms, like);
  }
  core::Status RenameReplace(const std::string& from, const std::string& to) const override {
    return platform::RenameReplace(from, to);
  }
  core::Status RemoveFile(const std::string& path) const override { return platform::RemoveFile(path); }
  core::Status RemoveEmptyFolder(const std::string& path) const override {
    return platform::RemoveEmptyFolder(path);
  }
  bool CloneOrLinkFile(const std::string& from, const std::string& to) const override {
    return platform::CloneOrLinkFile(from, to);
  }
  core::Status MakeDir(const std::string& path, unsigned perms) const override {
    return platform::MakeDir(path, perms);
  }
  core::Status MakeDirs(const std::string& path, unsigned perms) const override {
    return platform::MakeDirs(path, perms);
  }
  core::Status SetFilePerms(const std::string& path, unsigned perms) const override {
    return platform::SetFilePerms(path, perms);
  }
  core::Status CopyOwner(const std::string& from, const std::string& to) const override {
    return platform::CopyOwner(from, to);
  }
};

}  // namespace

std::shared_ptr<const FileWrites> SystemFileWrites() {
  // Built on the first call, which the language makes safe between threads; later calls return the
  // same object.
  static const auto writes = std::make_shared<const SystemWrites>();
  return writes;
}

}  // namespace platform
