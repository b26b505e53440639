// One command-line run: the mode switch test, the option checks that come
// before any work, and the exit codes.
//
// Exit codes: 0 help, dry run, written or restored; 1 the home folder is
// unknown or a later stage failed; 2 the options are wrong or the key is
// missing. Every message goes to the writer, never to the standard streams.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apply/env.hpp"
#include "cli/detection.hpp"
#include "core/error.hpp"
#include "setup/lines.hpp"

namespace cli {

/// Receives all output of a run, as UTF-8 text.
using Writer = std::function<void(std::string_view)>;

/// What a run takes from the system; tests pass fakes.
struct System {
  /// The environment record of the real system (apply::SystemEnv).
  std::function<core::Result<apply::Env>()> systemEnv;
  /// Reads a process environment variable; empty when unset.
  std::function<std::string(const std::string&)> getenv;
  /// The access lines to identify on (setup::DefaultLines).
  std::function<setup::Lines()> lines;
  /// The current folder, against which a relative --home is read
  /// (platform::CurrentDir when absent).
  std::function<core::Result<std::string>()> currentDir;
  /// What a run on the real home folder detects for its reminders
  /// (SystemDetection); a run with --home detects nothing.
  Detection detection;
};

/// The real system.
System RealSystem();

/// True when the arguments (without the program name) select the command
/// line: the first argument naming h, help, apply, dry-run or restore (after
/// its leading hyphens, up to "=") decides, and only if it begins with "-".
bool IsCLI(const std::vector<std::string>& args);

/// Runs the command line once and returns the exit code.
int Run(const std::vector<std::string>& args, const Writer& out);
int Run(const std::vector<std::string>& args, const Writer& out, const System& sys);

}  // namespace cli
