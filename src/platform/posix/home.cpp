/*
 * Finds the user's home folder: a non-empty HOME wins, otherwise the system's user database is
 * asked about the real user ID.
 */
#include "platform/home.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/posix/system_message.hpp"

namespace platform {

core::Result<std::string> HomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home);

  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int rc;
  // ERANGE means the buffer was too small, so it doubles, say 16384 to 32768. The entry's strings
  // live in buf, hence the copy returned below.
  while ((rc = getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found)) == ERANGE) {
    buf.resize(buf.size() * 2);
  }
  if (rc == 0 && found != nullptr && found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::string(found->pw_dir);
  }
  std::string reason = rc != 0 ? "：" + posix::SystemMessage(rc) : std::string();
  return core::Fail(core::Error("环境变量 HOME 未设置，系统用户数据库里也没有当前用户的主目录" + reason,
                                core::ErrorKind::NotFound));
}

}  // namespace platform
