/*
 * Compares a prepared plan with the machine's variables and its detected Codex. The outputs in the
 * plan decide which clients are looked at, and the conflicts found feed both the warning text and
 * a note on the plan itself. PlanReminders therefore changes the Prepared it is given: call it
 * once per plan, as a second call would append the note again.
 */
#include "setup/reminders.hpp"

#include <map>

#include "clients/table.hpp"
#include "core/text.hpp"
#include "gen/codex.hpp"
#include "gen/gemini.hpp"

namespace setup {

namespace {

// Gemini CLI's variables first (a conflict when set to another value than
// the plan's), then Codex's (when set at all).
void envConflicts(const Prepared& prepared, const detect::Env& env, Reminders& r) {
  auto check = [&](std::string_view client, const std::map<std::string, std::string>& wanted) {
    // Recorded even when nothing conflicts, so a caller can tell a client without conflicts from
    // one not looked at.
    r.Checked.emplace_back(client);
    auto found = detect::ClientEnvConflicts(env, client, wanted);
    r.Conflicts.insert(r.Conflicts.end(), found.begin(), found.end());
  };
  if (const auto* gemini = prepared.Output<gen::GeminiOutput>())
    check(clients::kGemini, gen::EnvValues(*gemini).Values);
  if (prepared.Output<gen::CodexOutput>()) check(clients::kCodex, {});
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
    // Codex can have several changes; only the file holding the key gets the note.
    if (change.Client != clients::kCodex || !change.Path.ends_with("auth.json")) continue;
    change.Notes.push_back("环境变量里设置了 " + core::Join(names, "、") +
                           "，codex exec 会用它代替这里的 Key；请删除这个环境变量后重新打开终端");
  }
}

detect::CodexVersionCheckResult codexCheck(const gen::Catalog& catalog,
                                           const std::vector<detect::ClientInfo>& clients) {
  // Stays absent when the list has no Codex; if it has several, the last one counts.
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
  envConflicts(prepared, env, r);
  // Both this line and the next read the conflicts, so envConflicts has to run first.
  r.EnvWarning = detect::EnvConflictMessage(r.Conflicts);
  noteCodexConflicts(prepared.Changes, r.Conflicts);
  if (prepared.CodexCatalog) r.CodexCheck = codexCheck(*prepared.CodexCatalog, clients);
  return r;
}

}  // namespace setup
