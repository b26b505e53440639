// The environment of this process.
#pragma once

#include <string>

namespace platform {

/// The value of process variable `name` (UTF-8); empty when unset.
/// Reflects changes made by this process since it started.
std::string Getenv(const std::string& name);

}  // namespace platform
