// Random bytes from the operating system's cryptographic source.
#pragma once

#include <cstddef>
#include <string>

#include "core/error.hpp"

namespace platform {

/// `n` random bytes (getrandom on Linux, BCryptGenRandom on Windows). Fails
/// only when the system's source is unavailable.
core::Result<std::string> RandomBytes(std::size_t n);

}  // namespace platform
