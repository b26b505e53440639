#include "platform/paths.hpp"

#include <windows.h>

#include "core/utf.hpp"
#include "platform/win32/wide.hpp"

namespace platform {

namespace {

// Names on Windows file systems match without regard to case, using the
// system's own upper-case table (so non-ASCII letters fold too).
bool sameNameIgnoreCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::u16string wa = core::Utf8ToUtf16(a);
  std::u16string wb = core::Utf8ToUtf16(b);
  return CompareStringOrdinal(reinterpret_cast<LPCWCH>(wa.data()), static_cast<int>(wa.size()),
                              reinterpret_cast<LPCWCH>(wb.data()), static_cast<int>(wb.size()),
                              TRUE) == CSTR_EQUAL;
}

}  // namespace

namespace win32 {

std::wstring WidePath(std::string_view utf8) {
  constexpr size_t kLongFrom = MAX_PATH - 12;
  std::wstring wide = Widen(utf8);
  if (wide.size() < kLongFrom || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\") ||
      !IsAbsolutePath(utf8, PathStyle::Windows)) {
    return wide;
  }
  // The prefix also turns off the system's own cleaning of "/", "." and "..".
  std::wstring clean = Widen(CleanPath(utf8, PathStyle::Windows));
  if (clean.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + clean.substr(2);
  return L"\\\\?\\" + clean;
}

}  // namespace win32

std::filesystem::path SystemPath(std::string_view utf8) {
  return std::filesystem::path(win32::WidePath(utf8));
}

PathRules NativePathRules() {
  return {PathStyle::Windows, sameNameIgnoreCase};
}

}  // namespace platform
