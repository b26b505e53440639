// Env: the system as detection sees it.
//
// A plain value of injected capabilities, so detection runs against a fake
// system in tests and finds less on systems that lack a capability. Every
// capability may be absent (an empty function or a null registry); the step
// that needs it then finds nothing. Detection never fails: errors of the
// capabilities only mean that no evidence was found.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "platform/file_system.hpp"
#include "platform/processes.hpp"
#include "platform/registry.hpp"

namespace detect {

using Process = platform::Process;
using Registry = platform::Registry;

struct Env {
  /// The user's home folder.
  std::string Home;
  /// Reads one process environment variable; empty when unset.
  std::function<std::string(const std::string&)> Getenv;
  /// Windows rules for program names and places.
  bool Windows = false;
  /// The platform's program search over the process PATH.
  std::function<core::Result<std::string>(const std::string&)> LookPath;
  /// Runs a program with "--version" and gives its output.
  std::function<core::Result<std::string>(const std::string&)> RunVersion;
  std::shared_ptr<const platform::Registry> Registry;
  /// Lists the running processes.
  std::function<core::Result<std::vector<platform::Process>>()> Processes;
  /// Looks at files and folders.
  std::shared_ptr<const platform::FileSystem> Files;

  /// The value of variable `name` with surrounding white space removed;
  /// empty when Getenv is absent or the variable is unset.
  std::string env(const std::string& name) const;
};

/// The Env of this system: `home` and `getenv` as given, Windows rules on
/// Windows, the platform's program search, version runs bounded to 8
/// seconds, the system registry (none elsewhere), the process list and the
/// file system.
Env SystemEnv(std::string home, std::function<std::string(const std::string&)> getenv);

}  // namespace detect
