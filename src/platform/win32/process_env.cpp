#include "platform/process_env.hpp"

#include <windows.h>

#include "core/utf.hpp"

namespace platform {

std::string Getenv(const std::string& name) {
  // The process environment block, not the C runtime's copy: it sees every
  // change made through SetEnvironmentVariableW.
  std::u16string wname = core::Utf8ToUtf16(name);
  LPCWSTR n = reinterpret_cast<LPCWSTR>(wname.c_str());
  std::u16string value(256, u'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD len =
        GetEnvironmentVariableW(n, reinterpret_cast<LPWSTR>(value.data()), static_cast<DWORD>(value.size()));
    if (len == 0) return std::string();  // unset, empty or failed: all "no value"
    if (len < value.size()) {
      value.resize(len);
      return core::Utf16ToUtf8(value);
    }
    value.resize(len);  // len is the size needed, terminator included
  }
}

}  // namespace platform
