// The one place where a POSIX error number becomes words and an error kind.
// Every posix/ file reports errno through these, so the wording and the
// kinds callers test (not found, permission denied, already exists) are the
// same for every capability.
#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace platform::posix {

/// The system's text for `err` (thread-safe, unlike strerror).
std::string SystemMessage(int err);

/// The kind callers may test for `err`: NotFound, AlreadyExists,
/// PermissionDenied, or None.
core::ErrorKind ErrorKindOf(int err);

/// An error reading `before` followed by the text of `err`, of its kind.
core::Error SystemError(std::string_view before, int err);

}  // namespace platform::posix
