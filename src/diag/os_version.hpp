// The one line that names the system in the diagnostics report.
#pragma once

#include <string>

#include "platform/kernel_version.hpp"

namespace diag {

/// "%s %d.%d.%d %s": name, major, minor, build and architecture of this
/// system, from its true kernel version.
std::string OSVersion();

/// The line for `v`. Windows is named "Windows 11" for major version 10
/// from build 22000, "Windows 10" for other builds of 10 and later majors,
/// "Windows (旧版)" below 10; other systems by their kernel's name.
std::string osVersionText(const platform::KernelVersion& v);

}  // namespace diag
