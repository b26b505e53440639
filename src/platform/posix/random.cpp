/*
 * Fills a string of n bytes from getrandom; for n = 0 it returns empty without a system call.
 */
#include "platform/random.hpp"

#include <sys/random.h>

#include <cerrno>

#include "core/text.hpp"
#include "platform/posix/system_message.hpp"

namespace platform {

core::Result<std::string> RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    // A call may deliver fewer bytes than asked for, so the next one continues at offset got.
    ssize_t r = ::getrandom(out.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return core::Fail(core::Sprintf("无法取得随机数：%s", posix::SystemMessage(errno).c_str()));
    got += static_cast<std::size_t>(r);
  }
  return out;
}

}  // namespace platform
