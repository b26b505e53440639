/*
 * Finds the user's profile folder as UTF-8, asking the shell first and USERPROFILE second, and
 * fails with NotFound when both give nothing.
 */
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
  PWSTR path = nullptr;
  HRESULT hr = SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path);
  std::string home;
  if (SUCCEEDED(hr) && path != nullptr) home = core::Utf16ToUtf8(reinterpret_cast<const char16_t*>(path));
  // The buffer must be freed even when the shell call fails; CoTaskMemFree accepts null.
  CoTaskMemFree(path);
  if (!home.empty()) return home;
  home = Getenv("USERPROFILE");
  if (!home.empty()) return home;
  return core::Fail(
      core::Error(core::Sprintf("找不到用户配置文件夹（SHGetKnownFolderPath 0x%08lX，USERPROFILE 未设置）",
                                static_cast<unsigned long>(hr)),
                  core::ErrorKind::NotFound));
}

}  // namespace platform
