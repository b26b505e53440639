// The texts of single report lines: what detection saw of one client, and the
// reminders about environment variables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "detect/client_info.hpp"
#include "detect/env_conflicts.hpp"

namespace diag {

/// The variables whose being set the report mentions, by name only and in
/// this order: each may override what the program writes. The clients'
/// folder variables come from the client table, in its order.
std::vector<std::string_view> ReportedEnvVars();

/// "NAME：已检测到 VERSION PATH（KINDS）；依据：..." or "NAME：没有自动找到；查过：...",
/// then the processes seen and the configuration folder when it exists.
std::string ClientLine(const detect::ClientInfo& c);

/// The reminder for one of ReportedEnvVars() that is set (its value is never shown).
std::string EnvSetReminder(std::string_view name);

/// The reminder for a variable that makes Gemini CLI's configuration ineffective.
std::string ConflictReminder(const detect::EnvConflict& conflict);

}  // namespace diag
