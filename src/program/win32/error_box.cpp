#include "program/error_box.hpp"

#include <windows.h>

#include "core/utf.hpp"

namespace quelto {

namespace {

// A pipe, a file or a console that the error line already went to.
bool standardErrorRead() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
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
