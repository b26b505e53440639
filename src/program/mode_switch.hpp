// The program's start: the mode switch between command line and window.
#pragma once

#include <string>
#include <vector>

namespace quelto {

/// Runs the program with its arguments (UTF-8, without the program name) and
/// returns the process exit code.
int Main(const std::vector<std::string>& args);

}  // namespace quelto
