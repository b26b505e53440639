// Path text helpers shared by both systems; the operations that touch the
// disk live in posix/files_posix.cpp and win32/files_win32.cpp.
#include "platform/files.hpp"

#include <filesystem>

namespace platform {

namespace {

std::filesystem::path toPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string toText(const std::filesystem::path& p) {
  std::u8string u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace

std::string ParentPath(const std::string& path) { return toText(toPath(path).parent_path()); }

std::string BaseName(const std::string& path) { return toText(toPath(path).filename()); }

std::string JoinPath(const std::string& dir, const std::string& name) {
  return toText(toPath(dir) / toPath(name));
}

}  // namespace platform
