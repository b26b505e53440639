// The text Windows gives for an error code, as UTF-8 without the trailing
// line break; empty when it has none. `module` names the DLL whose message
// table to use (WinHTTP's codes live in winhttp.dll), null for the system's.
#pragma once

#include <windows.h>

#include <string>

#include "core/text.hpp"
#include "platform/win32/wide.hpp"

namespace platform::win32 {

inline std::string SystemMessage(DWORD code, HMODULE module = nullptr) {
  wchar_t* buf = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                (module != nullptr ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
  DWORD n = FormatMessageW(flags, module, code, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf != nullptr) text = std::string(core::TrimSpace(Narrow(std::wstring_view(buf, n))));
  if (buf != nullptr) LocalFree(buf);
  return text;
}

}  // namespace platform::win32
