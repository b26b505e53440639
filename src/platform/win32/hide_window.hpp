// Starting child processes without any window.
#pragma once

#include <windows.h>

namespace platform::win32 {

/// Prepares a CreateProcessW start so that no window appears: the start-up
/// information asks for a hidden window and the creation flags gain
/// CREATE_NO_WINDOW, so a console program does not flash a console up.
void hideWindow(STARTUPINFOW& startup, DWORD& creationFlags);

}  // namespace platform::win32
