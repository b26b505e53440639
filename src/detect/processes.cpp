/*
 * Fetches the process list through an optional callback, keeps the entries named claude, and
 * judges by folder fragments which product a path belongs to.
 */
#include "detect/processes.hpp"

#include "core/text.hpp"

namespace detect {

std::vector<Process> allProcesses(const Env& e) {
  if (!e.Processes) return {};
  core::Result<std::vector<Process>> list = e.Processes();
  if (!list) return {};
  return std::move(*list);
}

std::vector<Process> claudeProcesses(const Env& e) {
  return filterClaude(allProcesses(e));
}

std::vector<Process> filterClaude(const std::vector<Process>& processes) {
  std::vector<Process> out;
  for (const Process& p : processes) {
    if (core::EqualFoldASCII(p.Name, "claude.exe") || core::EqualFoldASCII(p.Name, "claude"))
      out.push_back(p);
  }
  return out;
}

bool IsClaudeCodePath(const std::string& path) {
  if (path.empty()) return false;
  std::string p = core::ToLowerASCII(core::ReplaceAll(path, "/", "\\"));
  for (const char* fragment :
       {"\\.local\\bin\\", "\\npm\\", "\\node_modules\\", "\\.claude\\", "\\programs\\claude\\"}) {
    if (p.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::string describeProcess(const Process& p) {
  if (!p.Path.empty()) return p.Path;
  return p.Name + "（拿不到路径）";
}

}  // namespace detect
