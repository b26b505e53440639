// An in-memory file system for the tests of logic that looks around
// (detection, planning, clearing leftovers): files and folders added by path,
// read back through the platform::FileSystem interface. Paths are cleaned
// with the rules of this system, so "a/./b" and "a//b" name the same entry;
// adding a file adds its folders. There are no links. Not for concurrent
// adding and reading.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.hpp"

namespace testsupport {

class MemoryFileSystem final : public platform::FileSystem {
 public:
  /// Adds a file holding `bytes` (replacing what was there) and its folders.
  void AddFile(const std::string& path, std::string_view bytes = "x");
  /// Adds a folder and its parents.
  void AddDir(const std::string& path);

  platform::PathKind Kind(const std::string& path) const override;
  std::vector<platform::DirEntry> List(const std::string& dir) const override;
  core::Result<std::string> Read(const std::string& path, std::size_t maxBytes) const override;
  /// The same existing path, cleaned.
  bool IsSameFile(const std::string& a, const std::string& b) const override;

 private:
  /// Cleaned path -> content; nullopt for a folder.
  std::map<std::string, std::optional<std::string>> entries_;
};

}  // namespace testsupport
