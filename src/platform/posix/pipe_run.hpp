// Runs a helper program briefly, feeding it text or reading its output.
// Used by the POSIX clipboard, whose helpers are small programs.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace platform::posix {

/// Starts `path` with `args` (argv[0] is `path`). With `input`, the text goes
/// to its standard input and its output is discarded; without, its standard
/// output is read to the end and given back. Standard error is discarded.
/// Programs it leaves running in the background (clipboard servers) are left
/// alone. Fails when it cannot start, exits with a non-zero code, or has not
/// ended after `timeout` (it is then killed).
core::Result<std::string> RunPiped(const std::string& path, const std::vector<std::string>& args,
                                   const std::optional<std::string>& input,
                                   std::chrono::milliseconds timeout);

}  // namespace platform::posix
