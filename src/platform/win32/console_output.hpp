// The two kinds of output the command line writes to on Windows, apart from
// its file: a console, and a file or pipe handed over as a standard handle.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.hpp"

namespace platform::win32 {

/// Writes to a console screen buffer with WriteConsoleW: the console shows
/// the text whatever its code page (936 on a Chinese system), which is never
/// changed. A character split between two writes is held back until its last
/// byte comes; bytes that are not UTF-8 show as U+FFFD. Closing closes `h`
/// when `own` is set.
TextOutput ConsoleTextOutput(HANDLE h, bool own);

/// The standard output handle, else the standard error handle, when the
/// process was given one that is a file, a pipe or a character device such as
/// NUL (`> log.txt`, `| findstr`, a script capturing the output): bytes go
/// there as UTF-8, a console gets UTF-16 as above. Closing leaves the handle
/// open. Nothing when neither handle is usable.
std::optional<TextOutput> InheritedOutput();

}  // namespace platform::win32
