#include "apply/env.hpp"

#include <algorithm>
#include <vector>

#include "clients/table.hpp"
#include "core/text.hpp"
#include "platform/file_system.hpp"
#include "platform/home.hpp"
#include "platform/paths.hpp"
#include "platform/process_env.hpp"

namespace apply {

namespace {

std::string join(std::initializer_list<std::string_view> elems) {
  return platform::JoinPath(elems);
}

// The folder of a client of the table: `Folder` below the home folder, or
// where its variable points (below that, when the variable names a home).
std::string clientDir(const Env& e, const clients::Client& row) {
  std::string v = row.FolderVariable.empty() ? std::string() : e.env(std::string(row.FolderVariable));
  if (!v.empty() && !row.FolderVariableIsHome) return v;
  std::string dir = v.empty() ? e.Home : v;
  for (const std::string& part : core::Split(row.Folder, "/")) dir = join({dir, part});
  return dir;
}

// Claude Desktop keeps its data in LocalAppData under "Claude" (normal mode)
// or "Claude-3p" (gateway mode); other builds use other names beginning with
// "Claude". Takes the wanted folder when it exists, else the first other
// build's folder of the same mode in byte order, else the wanted name.
std::string pickClaudeDir(const Env& env, bool thirdParty) {
  const std::string base = env.LocalAppData();
  const std::string wanted = thirdParty ? "Claude-3p" : "Claude";
  const std::string preferred = join({base, wanted});
  const auto files = platform::SystemFileSystem();
  if (files->Kind(preferred) == platform::PathKind::Folder) return preferred;

  // The listing comes sorted by name: the first match is the least.
  for (const platform::DirEntry& entry : files->List(base)) {
    if (!entry.isDir || !entry.name.starts_with("Claude")) continue;
    if ((entry.name.find("-3p") != std::string::npos) != thirdParty) continue;
    return join({base, entry.name});
  }
  return preferred;
}

}  // namespace

std::string Env::env(const std::string& name) const {
  if (!Getenv) return {};
  return std::string(core::TrimSpace(Getenv(name)));
}

std::string Env::LocalAppData() const {
  std::string v = env("LOCALAPPDATA");
  return v.empty() ? join({Home, "AppData", "Local"}) : v;
}

// Claude Desktop's row has no folder: its folders are picked below the
// local application data.
std::string Env::ClientDir(std::string_view id) const {
  if (id == clients::kDesktop) return DesktopDir();
  const clients::Client* row = clients::Find(id);
  return row ? clientDir(*this, *row) : std::string();
}

std::string Env::CodexConfigPath() const {
  return join({ClientDir(clients::kCodex), "config.toml"});
}
std::string Env::CodexAuthPath() const {
  return join({ClientDir(clients::kCodex), "auth.json"});
}
std::string Env::CodexCatalogPath() const {
  return join({ClientDir(clients::kCodex), "codex-models.json"});
}

std::string Env::ClaudeSettingsPath() const {
  return join({ClientDir(clients::kClaude), "settings.json"});
}

// By default the state file lies beside the ".claude" folder, not inside it.
std::string Env::ClaudeStatePath() const {
  std::string v = env(std::string(clients::Find(clients::kClaude)->FolderVariable));
  return join({v.empty() ? Home : v, ".claude.json"});
}

std::string Env::GeminiEnvPath() const {
  return join({ClientDir(clients::kGemini), ".env"});
}
std::string Env::GeminiSettingsPath() const {
  return join({ClientDir(clients::kGemini), "settings.json"});
}

std::string Env::PiModelsPath() const {
  return join({ClientDir(clients::kPi), "models.json"});
}
std::string Env::PiSettingsPath() const {
  return join({ClientDir(clients::kPi), "settings.json"});
}

std::string Env::DesktopDir() const {
  return pickClaudeDir(*this, false);
}
std::string Env::Desktop3pDir() const {
  return pickClaudeDir(*this, true);
}
std::string Env::DesktopConfigPath() const {
  return join({DesktopDir(), "claude_desktop_config.json"});
}
std::string Env::Desktop3pConfigPath() const {
  return join({Desktop3pDir(), "claude_desktop_config.json"});
}
std::string Env::DesktopProfilePath() const {
  return join({Desktop3pDir(), "configLibrary", std::string(kDesktopProfileID) + ".json"});
}
std::string Env::DesktopMetaPath() const {
  return join({Desktop3pDir(), "configLibrary", "_meta.json"});
}

std::string Env::AppDir() const {
  return join({Home, ".quelto-setup"});
}
const platform::FileWrites& Env::FileWrites() const {
  return Writes ? *Writes : *platform::SystemFileWrites();
}

std::string Env::BackupRoot() const {
  return join({Home, ".quelto-setup", "backups"});
}

bool Env::IsCodexPath(const std::string& path) const {
  return platform::IsWithin(ClientDir(clients::kCodex), path);
}

bool Env::IsDesktopPath(const std::string& path) const {
  return platform::IsWithin(DesktopDir(), path) || platform::IsWithin(Desktop3pDir(), path);
}

// The clients whose folder a variable can move out of the home folder, and
// the local application data (Claude Desktop's folders lie below it).
std::vector<std::string> Env::WritableRoots() const {
  std::vector<std::string> roots = {Home};
  for (const clients::Client& row : clients::All()) {
    if (!row.FolderVariable.empty()) roots.push_back(clientDir(*this, row));
  }
  roots.push_back(LocalAppData());
  return roots;
}

const std::vector<std::string>& FolderVariables() {
  static const std::vector<std::string> names = [] {
    const std::vector<std::string_view> clientVariables = clients::FolderVariables();
    std::vector<std::string> out(clientVariables.begin(), clientVariables.end());
    out.emplace_back("LOCALAPPDATA");
    return out;
  }();
  return names;
}

std::string NoHomeMessage(const core::Error& cause, std::string_view gap) {
  return "无法确定用户目录：" + std::string(gap) + cause.Message();
}

Env AbsoluteEnv(Env env, const std::string& cwd) {
  // Values that are absolute already stay exactly as given.
  if (!platform::IsAbsolutePath(env.Home)) env.Home = platform::MakeAbsolute(env.Home, cwd);
  if (env.Getenv) {
    env.Getenv = [read = std::move(env.Getenv), cwd](const std::string& name) -> std::string {
      std::string value = read(name);
      const auto& folders = FolderVariables();
      if (std::find(folders.begin(), folders.end(), name) == folders.end()) return value;
      std::string_view trimmed = core::TrimSpace(value);
      // Blank stays blank: it counts as unset.
      if (trimmed.empty() || platform::IsAbsolutePath(trimmed)) return value;
      return platform::MakeAbsolute(trimmed, cwd);
    };
  }
  return env;
}

core::Result<Env> SystemEnv() {
  auto home = platform::HomeDir();
  if (!home) return core::Fail(home.error());
  Env e;
  e.Home = *home;
  e.Getenv = platform::Getenv;
  e.UserEnv = platform::NewSystemUserEnvStore();
  // Without a current folder only relative values stay relative; writing
  // refuses those.
  if (auto cwd = platform::CurrentDir()) e = AbsoluteEnv(std::move(e), *cwd);
  return e;
}

}  // namespace apply
