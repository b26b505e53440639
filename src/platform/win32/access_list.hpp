// Access lists of the files and folders the program creates. A file that
// holds the key must not be readable by other accounts of the computer, and
// the list a folder passes on is no guarantee of that (a client folder moved
// to another drive inherits that drive's list, which lets every local user
// read). Owner-only files and folders therefore get a protected list of
// their own: the user, SYSTEM and the Administrators, the Windows form of
// POSIX mode 0600/0700. A file that replaces another takes that one's list.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "core/error.hpp"

namespace platform::win32 {

/// A security descriptor that frees itself.
using SecurityDescriptor = std::unique_ptr<void, decltype(&LocalFree)>;

/// The protected list of the user running the program, SYSTEM and the
/// Administrators, all with full access; for a folder the entries pass on
/// to everything created inside it.
core::Result<SecurityDescriptor> OwnerOnlySecurity(bool folder);

/// The access list of the file at `path` (long-path form), to give a file
/// that takes its place. Null when it has none that can be read.
struct AccessList {
  SecurityDescriptor owner{nullptr, &LocalFree};  ///< null when the list lives elsewhere
  PACL dacl = nullptr;                            ///< inside `owner`
  bool isProtected = false;
};
AccessList AccessListOf(const std::wstring& path);
/// The list held in `sd` (which keeps it), without taking `sd` over.
AccessList AccessListIn(PSECURITY_DESCRIPTOR sd);

/// Gives the open file `h` (opened with WRITE_DAC) the list `list`: its own
/// entries and, unless it is protected, those its folder passes on.
core::Status SetAccessList(HANDLE h, const AccessList& list, const std::string& path);

}  // namespace platform::win32
