/*
 * Thin wrappers over POSIX ownership calls that report failure as nullopt or false.
 */
#include "testsupport/posix/file_owner.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

bool RunningAsRoot() {
  // The effective id decides, not the real one, because the system's permission checks go by it.
  return ::geteuid() == 0;
}

std::optional<FileOwner> OwnerOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileOwner{st.st_uid, st.st_gid};
}

bool SetOwner(const std::string& path, FileOwner owner) {
  return ::chown(path.c_str(), owner.uid, owner.gid) == 0;
}

std::ostream& operator<<(std::ostream& out, const FileOwner& owner) {
  return out << "uid " << owner.uid << " gid " << owner.gid;
}

}  // namespace testsupport
