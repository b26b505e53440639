// A wrapper of the system's file writes that fails on demand, the way
// leveldb's fault-injection environment does: it counts every call, makes
// the call numbered `failAt` fail without touching the disk, and in `kill`
// mode fails every later call too, so that the disk is left exactly as a
// process killed at that call would leave it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/file_writes.hpp"

namespace apply::testing {

class FaultyWrites : public platform::FileWrites {
 public:
  /// Fails call number `failAt` (counting from 1; 0: none) and, when `kill`,
  /// every call after it.
  FaultyWrites(int failAt, bool kill) : failAt_(failAt), kill_(kill) {}

  using platform::FileWrites::WriteNewFile;

  /// How many calls were made, and what each was ("rename PATH", ...).
  int Calls() const {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<int>(log_.size());
  }
  std::string Call(int n) const {
    std::lock_guard<std::mutex> lock(mu_);
    return n >= 1 && n <= static_cast<int>(log_.size()) ? log_[static_cast<size_t>(n - 1)] : "";
  }

  core::Status WriteNewFile(const std::string& path, std::span<const std::string_view> pieces, unsigned perms,
                            const std::string& like) const override {
    if (fails("write " + path)) return refused(path);
    return system().WriteNewFile(path, pieces, perms, like);
  }
  core::Status RenameReplace(const std::string& from, const std::string& to) const override {
    if (fails("rename " + from + " -> " + to)) return refused(to);
    return system().RenameReplace(from, to);
  }
  core::Status RemoveFile(const std::string& path) const override {
    if (fails("remove " + path)) return refused(path);
    return system().RemoveFile(path);
  }
  core::Status RemoveEmptyFolder(const std::string& path) const override {
    if (fails("rmdir " + path)) return refused(path);
    return system().RemoveEmptyFolder(path);
  }
  bool CloneOrLinkFile(const std::string& from, const std::string& to) const override {
    if (fails("clone " + from + " -> " + to)) return false;
    return system().CloneOrLinkFile(from, to);
  }
  core::Status MakeDir(const std::string& path, unsigned perms) const override {
    if (fails("mkdir " + path)) return refused(path);
    return system().MakeDir(path, perms);
  }
  core::Status MakeDirs(const std::string& path, unsigned perms) const override {
    if (fails("mkdirs " + path)) return refused(path);
    return system().MakeDirs(path, perms);
  }
  core::Status SetFilePerms(const std::string& path, unsigned perms) const override {
    if (fails("chmod " + path)) return refused(path);
    return system().SetFilePerms(path, perms);
  }
  core::Status CopyOwner(const std::string& from, const std::string& to) const override {
    if (fails("chown " + to)) return refused(to);
    return system().CopyOwner(from, to);
  }

 private:
  static const platform::FileWrites& system() { return *platform::SystemFileWrites(); }
  static core::Status refused(const std::string& path) { return core::Fail("注入的故障：" + path); }

  // Counts the call; whether it is to fail.
  bool fails(std::string what) const {
    std::lock_guard<std::mutex> lock(mu_);
    log_.push_back(std::move(what));
    const int n = static_cast<int>(log_.size());
    return n == failAt_ || (kill_ && failAt_ > 0 && n > failAt_);
  }

  const int failAt_;
  const bool kill_;
  mutable std::mutex mu_;
  mutable std::vector<std::string> log_;
};

}  // namespace apply::testing
