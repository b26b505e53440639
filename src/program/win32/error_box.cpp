#include "program/error_box.hpp"

#include <windows.h>

#include "core/utf.hpp"

namespace quelto {

namespace {

// A pipe or a file that the error line went to: a script or a test reads it.
// A console handle does not count: a GUI program that cmd started holds one
// without being attached to that console, so its line may show nowhere.
bool standardErrorRead() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  DWORD type = GetFileType(h);
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK;
}

}  // namespace

void ShowErrorBox(const std::string& title, const std::string& text) {
  if (standardErrorRead()) return;
  std::u16string wtitle = core::Utf8ToUtf16(title), wtext = core::Utf8ToUtf16(text);
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wtext.c_str()),
              reinterpret_cast<const wchar_t*>(wtitle.c_str()),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace quelto
