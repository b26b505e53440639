// Read access to the file system for logic that looks around: detection,
// the choice between a client's possible folders, whether two paths name one
// file, what a killed run left behind. Logic receives it as a value, so its
// tests run against an in-memory file system (testsupport::MemoryFileSystem)
// instead of a real temporary folder.
//
// Nothing here fails: a place that cannot be examined reads as missing, a
// folder that cannot be listed as empty. Paths are UTF-8 text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace platform {

enum class PathKind {
  Missing,
  Folder,
  File,  ///< anything else that exists: a file, a device, a pipe
};

struct DirEntry {
  std::string name;
  bool isDir = false;   ///< a folder, or a link that leads to one
  bool isFile = false;  ///< a regular file itself, not a link to one
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// What `path` names, links followed.
  virtual PathKind Kind(const std::string& path) const = 0;
  /// The entries of the folder `dir`, sorted by name (byte order).
  virtual std::vector<DirEntry> List(const std::string& dir) const = 0;
  /// The whole content of a regular file, with the rules and errors of
  /// platform::ReadFile (NotFound when missing, refused above `maxBytes`).
  virtual core::Result<std::string> Read(const std::string& path, std::size_t maxBytes) const = 0;
  /// Whether `a` and `b` both exist and are one file or folder, links
  /// followed (two hard links of a file are that one file).
  virtual bool IsSameFile(const std::string& a, const std::string& b) const = 0;
};

/// The file system of this computer (one shared object).
std::shared_ptr<const FileSystem> SystemFileSystem();

}  // namespace platform
