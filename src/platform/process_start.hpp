// Starting a program that runs beside this one (the browser window).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace platform {

/// A program this process started. Destroying the handle leaves the program
/// running.
class StartedProcess {
 public:
  virtual ~StartedProcess() = default;
  /// True while the program has not ended.
  virtual bool Running() = 0;
  /// True while the program shows a window (on systems where that can be
  /// told; false elsewhere).
  virtual bool ShowsWindows() = 0;
  /// Ends the program if it still runs: asks it to close, and after two
  /// seconds forces it.
  virtual void End() = 0;
};

/// Starts `path` with `args` (not counting the program's own name), with
/// standard input, output and error detached from this process. Fails with
/// the system's reason when the program cannot be started.
core::Result<std::unique_ptr<StartedProcess>> StartProcess(const std::string& path,
                                                           const std::vector<std::string>& args);

}  // namespace platform
