#include "platform/home.hpp"

#include <windows.h>
// windows.h first: the shell headers need its definitions.
#include <knownfolders.h>
#include <shlobj.h>

#include "core/text.hpp"
#include "core/utf.hpp"
#include "platform/process_env.hpp"

namespace platform {

core::Result<std::string> HomeDir() {
  // USERPROFILE first: the clients built on Node.js (Claude Code, Gemini
  // CLI, pi) take their home from it before asking Windows, so where the two
  // differ (a profile moved, a script that set it) their files lie under
  // USERPROFILE. The profile folder Windows reports is the fallback.
  std::string home(core::TrimSpace(Getenv("USERPROFILE")));
  if (!home.empty()) return home;
  PWSTR path = nullptr;
  HRESULT hr = SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path);
  if (SUCCEEDED(hr) && path != nullptr) home = core::Utf16ToUtf8(reinterpret_cast<const char16_t*>(path));
  CoTaskMemFree(path);
  if (!home.empty()) return home;
  return core::Fail(
      core::Error(core::Sprintf("找不到用户配置文件夹（USERPROFILE 未设置，SHGetKnownFolderPath 0x%08lX）",
                                static_cast<unsigned long>(hr)),
                  core::ErrorKind::NotFound));
}

}  // namespace platform
