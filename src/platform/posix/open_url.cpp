// Opening an address with xdg-open, which hands it to the desktop's default
// browser. xdg-open may stay until that browser ends, so it is not waited
// for: a detached thread reaps it.
#include "platform/open_url.hpp"

#include "core/text.hpp"
#include "platform/posix/spawn.hpp"
#include "platform/posix/system_message.hpp"
#include "platform/program_search.hpp"

namespace platform {

core::Status OpenURL(const std::string& url) {
  auto opener = LookPath("xdg-open");
  if (!opener) return core::Fail("没有找到 xdg-open，无法打开浏览器");
  auto pid = posix::Spawn(*opener, {url}, {.detach = posix::Detach::Session});
  if (!pid) return core::Fail(core::Sprintf("打开浏览器失败：%s", posix::SystemMessage(pid.error()).c_str()));
  posix::ReapInBackground(*pid);
  return {};
}

}  // namespace platform
