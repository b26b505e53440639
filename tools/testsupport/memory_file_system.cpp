#include "testsupport/memory_file_system.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace testsupport {

void MemoryFileSystem::AddDir(const std::string& path) {
  std::string at = platform::CleanPath(path);
  // Climbs until it meets an existing entry, whose ancestors were added with it.
  while (!at.empty() && !entries_.contains(at)) {
    entries_[at] = std::nullopt;
    std::string parent = platform::ParentPath(at);
    if (parent == at) break;
    at = std::move(parent);
  }
}

void MemoryFileSystem::AddFile(const std::string& path, std::string_view bytes) {
  std::string at = platform::CleanPath(path);
  AddDir(platform::ParentPath(at));
  entries_[at] = std::string(bytes);
}

platform::PathKind MemoryFileSystem::Kind(const std::string& path) const {
  if (path.empty()) return platform::PathKind::Missing;
  auto it = entries_.find(platform::CleanPath(path));
  if (it == entries_.end()) return platform::PathKind::Missing;
  return it->second ? platform::PathKind::File : platform::PathKind::Folder;
}

std::vector<platform::DirEntry> MemoryFileSystem::List(const std::string& dir) const {
  std::vector<platform::DirEntry> out;
  if (dir.empty()) return out;
  const std::string at = platform::CleanPath(dir);
  for (const auto& [path, content] : entries_) {
    if (path != at && platform::ParentPath(path) == at)
      out.push_back({platform::BaseName(path), !content, content.has_value()});
  }
  return out;  // map order is byte order of the paths, hence of the names
}

core::Result<std::string> MemoryFileSystem::Read(const std::string& path, std::size_t maxBytes) const {
  auto it = entries_.find(platform::CleanPath(path));
  if (it == entries_.end())
    return core::Fail(core::Error("open " + path + ": 没有这个文件", core::ErrorKind::NotFound));
  if (!it->second) return core::Fail(core::Error("open " + path + ": 是文件夹"));
  if (it->second->size() > maxBytes) return core::Fail(core::Error("read " + path + ": 文件太大"));
  return *it->second;
}

bool MemoryFileSystem::IsSameFile(const std::string& a, const std::string& b) const {
  return Kind(a) != platform::PathKind::Missing && platform::CleanPath(a) == platform::CleanPath(b);
}

}  // namespace testsupport
