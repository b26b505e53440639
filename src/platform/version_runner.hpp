// Runs a client program once to ask for its version.
#pragma once

#include <chrono>
#include <string>

#include "core/error.hpp"

namespace platform {

/// How long a version run may take before the program is killed.
inline constexpr std::chrono::milliseconds kVersionRunTimeout{8000};

/// Starts `path` with the single argument "--version", without a window,
/// with standard input empty and standard output and error captured together,
/// and gives the captured text. A Windows batch file (.cmd, .bat) runs through
/// the system's cmd.exe. After `timeout` the program and everything it started
/// are killed; the run never leaves a process behind. Fails when the program
/// cannot be started, exits with a non-zero code or a signal, or times out
/// (ErrorKind::Timeout); the output of a failed run is not kept. At most the
/// first 64 KiB of output are kept; the rest is read and dropped.
core::Result<std::string> RunVersionWithTimeout(const std::string& path,
                                                std::chrono::milliseconds timeout = kVersionRunTimeout);

}  // namespace platform
