#include "setup/reminders.hpp"

#include "clients/table.hpp"
#include "core/text.hpp"
#include "gen/codex.hpp"
#include "gen/gemini.hpp"

namespace setup {

namespace {

std::vector<detect::EnvConflict> envConflicts(const Prepared& prepared, const detect::Env& env) {
  std::vector<detect::EnvConflict> out;
  if (const auto* gemini = prepared.Output<gen::GeminiOutput>())
    out = detect::ClientEnvConflicts(env, clients::kGemini, gen::EnvValues(*gemini).Values);
  if (prepared.Output<gen::CodexOutput>()) {
    auto codex = detect::ClientEnvConflicts(env, clients::kCodex, {});
    out.insert(out.end(), codex.begin(), codex.end());
  }
  return out;
}

// Codex reads its key from the variable before auth.json: the note on that
// change says which one to remove.
void noteCodexConflicts(std::vector<apply::FileChange>& changes,
                        const std::vector<detect::EnvConflict>& conflicts) {
  std::vector<std::string> names;
  for (const auto& c : conflicts) {
    if (c.Client == clients::kCodex) names.push_back(c.Name);
  }
  if (names.empty()) return;
  for (auto& change : changes) {
    if (change.Client != clients::kCodex || !change.Path.ends_with("auth.json")) continue;
    change.Notes.push_back("环境变量里设置了 " + core::Join(names, "、") +
                           "，codex exec 会用它代替这里的 Key；请删除这个环境变量后重新打开终端");
  }
}

detect::CodexVersionCheckResult codexCheck(const gen::Catalog& catalog,
                                           const std::vector<detect::ClientInfo>& clients) {
  std::optional<detect::ClientInfo> codex;
  for (const auto& c : clients) {
    if (c.ID == clients::kCodex) codex = c;
  }
  std::vector<detect::CodexModelRequirement> requirements;
  for (const auto& m : catalog.Models) requirements.push_back({m.Slug, m.MinimalClientVersion});
  return detect::CheckCodexVersion(codex, requirements);
}

}  // namespace

Reminders PlanReminders(Prepared& prepared, const detect::Env& env,
                        const std::vector<detect::ClientInfo>& clients) {
  Reminders r;
  r.Conflicts = envConflicts(prepared, env);
  r.EnvWarning = detect::EnvConflictMessage(r.Conflicts);
  noteCodexConflicts(prepared.Changes, r.Conflicts);
  if (prepared.CodexCatalog) r.CodexCheck = codexCheck(*prepared.CodexCatalog, clients);
  return r;
}

}  // namespace setup
