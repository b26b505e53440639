/*
 * Collects environment conflicts and, only for a plan with a Codex catalog, the installed clients,
 * then prints what PlanReminders makes of them.
 */
#include "cli/reminders.hpp"

#include "setup/reminders.hpp"

namespace cli {

void PrintReminders(setup::Prepared& prepared, const apply::Env& env, const Detection& detection,
                    const Writer& say) {
  // An absent callback counts as nothing detected.
  const detect::Env conflicts = detection.conflicts ? detection.conflicts(env) : detect::Env{};
  std::vector<detect::ClientInfo> clients;
  if (prepared.CodexCatalog && detection.clients) clients = detection.clients(env);
  // Takes the plan by reference and may add notes to its changes, so printing the plan has to come
  // afterwards.
  const setup::Reminders r = setup::PlanReminders(prepared, conflicts, clients);

  for (const auto& c : r.Conflicts) say("环境变量冲突： " + c.Diag() + "\n");
  if (!r.EnvWarning.empty()) say("提醒： " + r.EnvWarning + "\n");
  if (!r.CodexCheck) return;
  const auto& check = *r.CodexCheck;
  if (!check.Warning.empty()) {
    say("提醒： " + check.Warning + "\n");
    if (!check.UpgradeCommand.empty()) say("升级命令： " + check.UpgradeCommand + "\n");
  } else if (!check.DesktopHint.empty()) {
    say("提示： " + check.DesktopHint + "\n");
  }
}

}  // namespace cli
