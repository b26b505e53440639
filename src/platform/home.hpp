// The signed-in user's home folder as the system reports it.
#pragma once

#include <string>

#include "core/error.hpp"

namespace platform {

/// The home folder (UTF-8, never empty on success): the user profile folder
/// on Windows; $HOME, else the password database, on POSIX. Fails with the
/// system's reason when neither tells it.
core::Result<std::string> HomeDir();

}  // namespace platform
