/*
 * Guards detection's reads against an Env without a file system and against an empty path, so
 * callers need no check of their own before asking about a place.
 */
#include "detect/fs.hpp"

namespace detect {

namespace {

constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

platform::PathKind kind(const Env& e, const std::string& path) {
  if (!e.Files || path.empty()) return platform::PathKind::Missing;
  return e.Files->Kind(path);
}

}  // namespace

bool isFile(const Env& e, const std::string& path) {
  return kind(e, path) == platform::PathKind::File;
}

bool pathExists(const Env& e, const std::string& path) {
  return kind(e, path) != platform::PathKind::Missing;
}

std::vector<DirEntry> listDir(const Env& e, const std::string& dir) {
  if (!e.Files || dir.empty()) return {};
  return e.Files->List(dir);
}

bool readFile(const Env& e, const std::string& path, std::string& out) {
  if (!e.Files || path.empty()) return false;
  auto bytes = e.Files->Read(path, kMaxSettingsBytes);
  if (!bytes) return false;
  // out is assigned only after a successful read; on false it keeps what the caller had in it.
  out = std::move(*bytes);
  return true;
}

}  // namespace detect
