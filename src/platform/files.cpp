// Path text helpers shared by both systems; the operations that touch the
// disk live in posix/files_posix.cpp and win32/files_win32.cpp.
#include "platform/files.hpp"

#include "platform/paths.hpp"

namespace platform {

std::string ParentPath(const std::string& path) {
  return PathToUtf8(PathFromUtf8(path).parent_path());
}

std::string BaseName(const std::string& path) {
  return PathToUtf8(PathFromUtf8(path).filename());
}

}  // namespace platform
