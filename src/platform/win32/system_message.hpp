// The one place where a Windows error code becomes words and an error kind.
// Every win32/ file reports GetLastError() and LSTATUS codes through these,
// so the wording and the kinds callers test (not found, permission denied,
// already exists) are the same for every capability.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace platform::win32 {

/// The text Windows gives for `code`, as UTF-8 without the trailing line
/// break; empty when it has none. `module` names the DLL whose message table
/// to use (WinHTTP's codes live in winhttp.dll), null for the system's.
std::string SystemMessage(DWORD code, HMODULE module = nullptr);

/// Words for `code` that always say something: Windows' text, or "错误 N"
/// when Windows has no text for it.
std::string ErrorText(DWORD code, HMODULE module = nullptr);

/// The kind callers may test for `code`: NotFound, AlreadyExists,
/// PermissionDenied, or None.
core::ErrorKind ErrorKindOf(DWORD code);

/// An error reading `before` followed by ErrorText(code), of its kind.
core::Error SystemError(std::string_view before, DWORD code);

}  // namespace platform::win32
