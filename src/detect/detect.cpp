/*
 * Walks a fixed table of detectors and collects one ClientInfo from each that applies.
 * DetectClients lists the processes once and shares that listing through a Pass, runs the
 * detectors that need no Gemini key, and only then asks for the key's group and runs the rest.
 * Detect is the short form with plain folder arguments and no such question.
 */
#include "detect/detect.hpp"

#include "clients/table.hpp"
#include "core/text.hpp"
#include "detect/processes.hpp"

namespace detect {

namespace {

// What every detector of one pass reads: one process listing serves them all.
struct Pass {
  // These are references, so the Env, the folders and the listing must outlive the Pass;
  // DetectClients keeps the listing in a local for that reason.
  const Env& E;
  const Folders& Dirs;
  const std::vector<Process>& Processes;

  // Calling an empty std::function throws, so a missing lookup gives an empty folder instead.
  std::string folderOf(std::string_view id) const { return Dirs.Of ? Dirs.Of(id) : std::string(); }
};

ClientInfo detectCodex(const Pass& p) {
  ClientInfo codex = NewClientInfo(clients::kCodex);
  codex.ConfigDir = p.folderOf(clients::kCodex);
  const bool cliFound = findCLI(p.E, codex, "codex");
  const auto [appVersion, appFound] = detectCodexApp(p.E, codex, p.Processes);
  codex.Version = version(p.E, codex.Executable);
  codex.HasConfig = hasConfig(p.E, codex.ConfigDir);
  // Without a version the text ends in a space, which TrimSpace removes.
  if (appFound) codex.Kinds.emplace_back(core::TrimSpace("桌面应用 " + appVersion));
  if (cliFound) codex.Kinds.emplace_back(core::TrimSpace("命令行 " + codex.Version));
  // Must come after Kinds is filled: earlier, the app's version could be shown as the command
  // line's.
  if (codex.Version.empty()) codex.Version = appVersion;
  return codex;
}

// Claude Code's program, else one of its running claude.exe processes.
ClientInfo detectClaude(const Pass& p) {
  ClientInfo claude = NewClientInfo(clients::kClaude);
  claude.ConfigDir = p.folderOf(clients::kClaude);
  findCLI(p.E, claude, "claude");
  for (const Process& proc : filterClaude(p.Processes)) {
    if (!IsClaudeCodePath(proc.Path)) continue;
    claude.Processes.push_back(proc.Path);
    // Only the first process can become the program, and only if findCLI found none; the version
    // is read afterwards because this may set the path.
    if (!claude.Installed) claude.hit(proc.Path, "正在运行 " + proc.Path);
  }
  claude.Version = version(p.E, claude.Executable);
  claude.HasConfig = hasConfig(p.E, claude.ConfigDir);
  return claude;
}

struct Detector {
  std::string_view Id;
  /// Looked for only with a key of the Gemini group.
  bool GeminiKeyOnly = false;
  ClientInfo (*Detect)(const Pass&) = nullptr;
};

// Every client detection knows, in the table's order (the Gemini group's
// clients last).
constexpr Detector kDetectors[] = {
    {clients::kCodex, false, detectCodex},
    {clients::kClaude, false, detectClaude},
    {clients::kDesktop, false,
     [](const Pass& p) { return detectDesktop(p.E, p.Dirs.Desktop, filterClaude(p.Processes)); }},
    {clients::kGemini, true, [](const Pass& p) { return DetectGemini(p.E, p.folderOf(clients::kGemini)); }},
    {clients::kAntigravity, true,
     [](const Pass& p) { return DetectAntigravity(p.E, p.folderOf(clients::kAntigravity)); }},
    {clients::kPi, true, [](const Pass& p) { return DetectPi(p.E, p.folderOf(clients::kPi)); }},
};

}  // namespace

std::vector<ClientInfo> DetectClients(const Env& e, const Folders& folders,
                                      const std::function<bool()>& geminiKey) {
  const std::vector<Process> processes = allProcesses(e);
  const Pass pass{e, folders, processes};
  std::vector<ClientInfo> out;
  for (const Detector& d : kDetectors) {
    if (!d.GeminiKeyOnly) out.push_back(d.Detect(pass));
  }
  // An empty geminiKey counts as "no".
  if (!geminiKey || !geminiKey()) return out;
  for (const Detector& d : kDetectors) {
    if (d.GeminiKeyOnly) out.push_back(d.Detect(pass));
  }
  return out;
}

std::vector<ClientInfo> Detect(const Env& e, const std::string& codexDir, const std::string& claudeDir,
                               const std::vector<std::string>& desktopDirs) {
  Folders folders;
  folders.Of = [&](std::string_view id) {
    if (id == clients::kCodex) return codexDir;
    return id == clients::kClaude ? claudeDir : std::string();
  };
  folders.Desktop = desktopDirs;
  return DetectClients(e, folders, {});
}

}  // namespace detect
