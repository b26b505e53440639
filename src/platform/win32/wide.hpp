// UTF-8 <-> UTF-16 for the wide Win32 calls (wchar_t is 16 bits on Windows).
#pragma once

#include <string>
#include <string_view>

#include "core/utf.hpp"

namespace platform::win32 {

inline std::wstring Widen(std::string_view utf8) {
  std::u16string s = core::Utf8ToUtf16(utf8);
  return std::wstring(s.begin(), s.end());
}

inline std::string Narrow(std::wstring_view utf16) {
  return core::Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

/// A UTF-8 path for the wide Win32 file calls. An absolute path too long
/// for them (from 248 characters, the limit of CreateDirectoryW) is cleaned
/// and given the "\\?\" prefix ("\\?\UNC\" for a share), which lifts the
/// limit of 260 characters; shorter paths go as they are.
std::wstring WidePath(std::string_view utf8);

}  // namespace platform::win32
