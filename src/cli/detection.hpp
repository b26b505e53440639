// What a run on the real home folder detects before it shows the plan: the
// system as the environment check sees it, and the installed clients for the
// Codex version check. A capability of cli::System, so tests fake both.
#pragma once

#include <functional>
#include <vector>

#include "apply/env.hpp"
#include "detect/client_info.hpp"
#include "detect/env.hpp"

namespace cli {

struct Detection {
  /// The system as the environment check sees it for `env`: its home and
  /// variables, and the system registry (no program search, no version
  /// runs, no process list). Absent: nothing is set anywhere.
  std::function<detect::Env(const apply::Env& env)> conflicts;
  /// The clients installed for `env`'s client folders. Absent: none.
  std::function<std::vector<detect::ClientInfo>(const apply::Env& env)> clients;
};

/// The detection of this system.
Detection SystemDetection();

}  // namespace cli
