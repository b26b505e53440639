/*
 * Collects facts about the local system, has the detect functions judge them and prints a line for
 * each finding. The first function compares the environment with the values wanted for Gemini; the
 * second compares the installed Codex with the catalog's models. Neither returns a result, so the
 * caller cannot tell whether anything was printed.
 */
#include "cli/reminders.hpp"

#include "detect/codex_version.hpp"
#include "detect/detect.hpp"
#include "detect/env_conflicts.hpp"
#include "platform/registry.hpp"

namespace cli {

void printEnvConflicts(const gen::GeminiOutput& gemini, const apply::Env& env, const Writer& say) {
  auto values = gen::EnvValues(gemini);
  // Only the environment and the registry matter here: no program search,
  // no version runs, no process list.
  detect::Env d;
  d.Home = env.Home;
  d.Getenv = env.Getenv;
  d.Registry = platform::NewSystemRegistry();
  auto conflicts = detect::EnvConflicts(d, values.Names, values.Values);
  for (const auto& c : conflicts) say("环境变量冲突： " + c.Diag() + "\n");
  if (auto message = detect::EnvConflictMessage(conflicts); !message.empty()) say("提醒： " + message + "\n");
}

void printCodexVersion(const gen::Catalog& catalog, const apply::Env& env, const Writer& say) {
  detect::Env d = detect::SystemEnv(env.Home, env.Getenv);
  auto clients = detect::Detect(d, env.CodexDir(), env.ClaudeDir(), {env.DesktopDir(), env.Desktop3pDir()});
  // Stays empty when no Codex entry is found and is still passed to the check, which therefore
  // receives absence as a case of its own.
  std::optional<detect::ClientInfo> codex;
  for (const auto& c : clients) {
    if (c.ID == "codex") codex = c;
  }
  std::vector<detect::CodexModelRequirement> requirements;
  for (const auto& m : catalog.Models) requirements.push_back({m.Slug, m.MinimalClientVersion});
  auto check = detect::CheckCodexVersion(codex, requirements);
  // A warning takes precedence: the desktop hint is printed only without one, and the upgrade
  // command only together with one.
  if (!check.Warning.empty()) {
    say("提醒： " + check.Warning + "\n");
    if (!check.UpgradeCommand.empty()) say("升级命令： " + check.UpgradeCommand + "\n");
  } else if (!check.DesktopHint.empty()) {
    say("提示： " + check.DesktopHint + "\n");
  }
}

}  // namespace cli
