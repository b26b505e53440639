/*
 * Shows a blocking OK/Cancel warning and returns true for OK alone; Cancel, closing the box and a
 * failed call all give false.
 */
#include "platform/message_box.hpp"

#include <windows.h>

#include "platform/win32/wide.hpp"

namespace platform {

bool ConfirmMessage(const std::string& title, const std::string& text) {
  std::wstring wtitle = win32::Widen(title), wtext = win32::Widen(text);
  int answer = MessageBoxW(nullptr, wtext.c_str(), wtitle.c_str(),
                           MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
  return answer == IDOK;
}

}  // namespace platform
