#include "platform/paths.hpp"

#include <windows.h>

#include "core/utf.hpp"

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

PathRules NativePathRules() {
  return {PathStyle::Windows, sameNameIgnoreCase};
}

}  // namespace platform
