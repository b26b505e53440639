// Program search over PATH with the POSIX rules: the first executable regular
// file named `name` in a PATH folder.
#include "platform/program_search.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "core/text.hpp"

namespace platform {

namespace {

// Symbolic links are followed, so a link to a program counts. The regular-file test is needed
// because access with X_OK also succeeds on folders that may be searched.
bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

core::Result<std::string> LookPath(const std::string& name) {
  core::Error notFound(core::Sprintf("在 PATH 中找不到 %s", name.c_str()), core::ErrorKind::NotFound);
  if (name.empty()) return core::Fail(notFound);
  // A name with a slash bypasses PATH; unless it is absolute, it is resolved against the current
  // folder.
  if (name.find('/') != std::string::npos) {
    if (isExecutableFile(name)) return name;
    return core::Fail(notFound);
  }
  const char* path = std::getenv("PATH");
  if (path == nullptr) return core::Fail(notFound);
  for (const std::string& dir : core::Split(path, ":")) {
    if (dir.empty() || dir.front() != '/') continue;
    // Keeps a single slash: "/usr/bin" and "/usr/bin/" both give "/usr/bin/tool".
    std::string candidate = dir.back() == '/' ? dir + name : dir + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return core::Fail(notFound);
}

}  // namespace platform
