/*
 * Adds the hidden-window settings to a process start, keeping flags already set.
 */
#include "platform/win32/hide_window.hpp"

namespace platform::win32 {

void hideWindow(STARTUPINFOW& startup, DWORD& creationFlags) {
  // Without this flag wShowWindow is ignored.
  startup.dwFlags |= STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  creationFlags |= CREATE_NO_WINDOW;
}

}  // namespace platform::win32
