// The texts of single report lines: what detection saw of one client, and the
// reminders about environment variables.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "detect/client_info.hpp"
#include "detect/env_conflicts.hpp"

namespace diag {

/// The variables whose being set the report mentions, by name only and in
/// this order: each may override what the program writes.
inline constexpr std::array<std::string_view, 11> kReportedEnvVars = {
    "OPENAI_API_KEY",      "OPENAI_BASE_URL", "ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN",
    "ANTHROPIC_BASE_URL",  "CODEX_HOME",      "CLAUDE_CONFIG_DIR", "GEMINI_CLI_HOME",
    "PI_CODING_AGENT_DIR", "HTTPS_PROXY",     "HTTP_PROXY",
};

/// "NAME：已检测到 VERSION PATH（KINDS）；依据：..." or "NAME：没有自动找到；查过：...",
/// then the processes seen and the configuration folder when it exists.
std::string ClientLine(const detect::ClientInfo& c);

/// The reminder for one of kReportedEnvVars that is set (its value is never shown).
std::string EnvSetReminder(std::string_view name);

/// The reminder for a variable that makes Gemini CLI's configuration ineffective.
std::string ConflictReminder(const detect::EnvConflict& conflict);

}  // namespace diag
