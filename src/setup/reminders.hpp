// The reminders of a prepared plan, for both drivers: variables set elsewhere
// that would override what the plan writes for Gemini CLI (set to other
// values) and Codex (set at all), and a Codex too old for the catalog's
// models. The command line prints them; the wizard shows them and logs them
// as steps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "detect/client_info.hpp"
#include "detect/codex_version.hpp"
#include "detect/env.hpp"
#include "detect/env_conflicts.hpp"
#include "setup/prepare.hpp"

namespace setup {

struct Reminders {
  /// The clients whose variables were looked at, in that order.
  std::vector<std::string> Checked;
  /// Gemini CLI's first, then Codex's; empty unless the plan configures one
  /// of them.
  std::vector<detect::EnvConflict> Conflicts;
  /// detect::EnvConflictMessage of Conflicts: names only, empty without any.
  std::string EnvWarning;
  /// The version check, when the plan configures Codex (it has a catalog).
  std::optional<detect::CodexVersionCheckResult> CodexCheck;
};

/// The reminders of `prepared`. `env` is the system as the environment check
/// sees it (home, variables, registry); of `clients`, the detection's list,
/// only the "codex" entry is read. Notes each Codex variable among the
/// conflicts, by name, on the change of Codex's auth.json.
Reminders PlanReminders(Prepared& prepared, const detect::Env& env,
                        const std::vector<detect::ClientInfo>& clients);

}  // namespace setup
