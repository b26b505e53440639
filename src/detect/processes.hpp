// Running processes as detection reads them, and telling Claude Code's
// claude.exe from Claude Desktop's claude.exe by where it lives.
#pragma once

#include <string>
#include <vector>

#include "detect/env.hpp"

namespace detect {

/// The processes from Env::Processes; empty when it is absent or fails.
std::vector<Process> allProcesses(const Env& e);
/// filterClaude of allProcesses.
std::vector<Process> claudeProcesses(const Env& e);
/// The processes named "claude.exe" or "claude" (any letter case), in order.
std::vector<Process> filterClaude(const std::vector<Process>& processes);

/// Whether a claude.exe at `path` belongs to Claude Code: its folder path
/// has a ".local\bin", "npm", "node_modules", ".claude" or "programs\claude"
/// element (slashes and letter case do not matter). Any other claude.exe,
/// and one whose path is unknown, belongs to Claude Desktop.
bool IsClaudeCodePath(const std::string& path);

/// The process's path, or its name followed by "（拿不到路径）" when the path is unknown.
std::string describeProcess(const Process& p);

}  // namespace detect
