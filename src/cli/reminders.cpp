#include "cli/reminders.hpp"

#include "core/text.hpp"
#include "detect/codex_version.hpp"
#include "detect/detect.hpp"
#include "detect/env_conflicts.hpp"
#include "platform/registry.hpp"

namespace cli {

std::vector<detect::EnvConflict> PreparedEnvConflicts(const setup::Prepared& prepared,
                                                      const detect::Env& env) {
  std::vector<detect::EnvConflict> out;
  if (const auto* gemini = prepared.Output<gen::GeminiOutput>())
    out = detect::ClientEnvConflicts(env, "gemini", gen::EnvValues(*gemini).Values);
  if (prepared.Output<gen::CodexOutput>()) {
    auto codex = detect::ClientEnvConflicts(env, "codex", {});
    out.insert(out.end(), codex.begin(), codex.end());
  }
  return out;
}

void NoteEnvConflicts(std::vector<apply::FileChange>& changes,
                      const std::vector<detect::EnvConflict>& conflicts) {
  std::vector<std::string> names;
  for (const auto& c : conflicts) {
    if (c.Client == "codex") names.push_back(c.Name);
  }
  if (names.empty()) return;
  for (auto& change : changes) {
    if (change.Client != "codex" || !change.Path.ends_with("auth.json")) continue;
    change.Notes.push_back("环境变量里设置了 " + core::Join(names, "、") +
                           "，codex exec 会用它代替这里的 Key；请删除这个环境变量后重新打开终端");
  }
}

void printEnvConflicts(setup::Prepared& prepared, const apply::Env& env, const Writer& say) {
  // Only the environment and the registry matter here: no program search,
  // no version runs, no process list.
  detect::Env d;
  d.Home = env.Home;
  d.Getenv = env.Getenv;
  d.Registry = platform::NewSystemRegistry();
  auto conflicts = PreparedEnvConflicts(prepared, d);
  for (const auto& c : conflicts) say("环境变量冲突： " + c.Diag() + "\n");
  if (auto message = detect::EnvConflictMessage(conflicts); !message.empty()) say("提醒： " + message + "\n");
  NoteEnvConflicts(prepared.Changes, conflicts);
}

void printCodexVersion(const gen::Catalog& catalog, const apply::Env& env, const Writer& say) {
  detect::Env d = detect::SystemEnv(env.Home, env.Getenv);
  auto clients = detect::Detect(d, env.ClientDir("codex"), env.ClientDir("claude"),
                                {env.DesktopDir(), env.Desktop3pDir()});
  std::optional<detect::ClientInfo> codex;
  for (const auto& c : clients) {
    if (c.ID == "codex") codex = c;
  }
  std::vector<detect::CodexModelRequirement> requirements;
  for (const auto& m : catalog.Models) requirements.push_back({m.Slug, m.MinimalClientVersion});
  auto check = detect::CheckCodexVersion(codex, requirements);
  if (!check.Warning.empty()) {
    say("提醒： " + check.Warning + "\n");
    if (!check.UpgradeCommand.empty()) say("升级命令： " + check.UpgradeCommand + "\n");
  } else if (!check.DesktopHint.empty()) {
    say("提示： " + check.DesktopHint + "\n");
  }
}

}  // namespace cli
