/*
 * Fills one record per client from a single process listing. Codex and Claude Code are searched
 * for first and matched against that listing second. The version runs come after both because they
 * need the Executable found by then.
 */
#include "detect/detect.hpp"

#include "core/text.hpp"
#include "detect/processes.hpp"

namespace detect {

std::vector<ClientInfo> Detect(const Env& e, const std::string& codexDir, const std::string& claudeDir,
                               const std::vector<std::string>& desktopDirs) {
  // One listing serves every step.
  const std::vector<Process> processes = allProcesses(e);

  ClientInfo codex = NewClientInfo("codex");
  codex.ConfigDir = codexDir;
  const bool cliFound = findCLI(e, codex, "codex");
  const auto [appVersion, appFound] = detectCodexApp(e, codex, processes);

  ClientInfo claude = NewClientInfo("claude");
  claude.ConfigDir = claudeDir;
  findCLI(e, claude, "claude");
  const std::vector<Process> claudeProcs = filterClaude(processes);
  for (const Process& p : claudeProcs) {
    if (!IsClaudeCodePath(p.Path)) continue;
    claude.Processes.push_back(p.Path);
    if (!claude.Installed) claude.hit(p.Path, "正在运行 " + p.Path);
  }

  for (ClientInfo* c : {&codex, &claude}) {
    c->Version = version(e, c->Executable);
    c->HasConfig = hasConfig(e, c->ConfigDir);
  }

  // An empty appVersion leaves "桌面应用 ", which the trim cuts to "桌面应用".
  if (appFound) codex.Kinds.emplace_back(core::TrimSpace("桌面应用 " + appVersion));
  if (cliFound) codex.Kinds.emplace_back(core::TrimSpace("命令行 " + codex.Version));
  // Must stay below the Kinds lines, or a command line without a version would be labelled with
  // the app's.
  if (codex.Version.empty()) codex.Version = appVersion;

  return {std::move(codex), std::move(claude), detectDesktop(e, desktopDirs, claudeProcs)};
}

}  // namespace detect
