/*
 * Hands an address to the shell's open verb and turns a refusal into a failed status with the
 * system's message, or a fixed text when that is empty.
 */
#include "platform/open_url.hpp"

#include <windows.h>
#include <shellapi.h>

#include "core/text.hpp"
#include "platform/win32/system_message.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

core::Status OpenURL(const std::string& url) {
  std::wstring wide = win32::Widen(url);
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32.
  if (result > 32) return {};
  DWORD code = GetLastError();
  std::string why = win32::SystemMessage(code);
  return core::Fail(core::Sprintf("打开浏览器失败：%s", why.empty() ? "系统没有可用的浏览器" : why.c_str()));
}

}  // namespace platform
