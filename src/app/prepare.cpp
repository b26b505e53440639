// Prepare: the user's pick of clients, line and model becomes a plan.
#include "api/key_text.hpp"
#include "app/app.hpp"
#include "app/names.hpp"
#include "clients/table.hpp"
#include "core/text.hpp"
#include "setup/online_choice.hpp"
#include "setup/reminders.hpp"

namespace app {

PrepareView App::Prepare(const std::vector<std::string>& clients, const std::string& line,
                         const std::string& model) {
  std::lock_guard lock(mu_);
  PrepareView view;
  view.error = prepareBlocker();
  if (!view.error.empty()) return view;
  if (!takeLine(line, view) || !preparePlan(clients, model, view)) return view;
  modelStep(view);
  prepareReminders(view);
  changeViews(view);
  return view;
}

std::string App::prepareBlocker() const {
  if (!identity_) return "请先完成识别";
  if (envErr_) return apply::NoHomeMessage(*envErr_);
  if (identity_->Clients.empty()) return identity_->UnsupportedReason;
  return "";
}

bool App::takeLine(const std::string& line, PrepareView& view) {
  auto picked = identity_->PickLine(line);
  if (!picked) {
    view.error = picked.error().Message();
    step({"选择线路", false, view.error, ""});
    return false;
  }
  line_ = *picked;
  prepared_.reset();
  planWritten_ = false;
  conflicts_.clear();
  codexVerCheck_ = {};
  step({"选择线路", true,
        core::Sprintf("%s %s，%s", picked->Line.Name.c_str(), picked->Line.BaseURL.c_str(),
                      picked->MarkupDiag().c_str()),
        ""});
  return true;
}

bool App::preparePlan(const std::vector<std::string>& clients, const std::string& model, PrepareView& view) {
  // The wizard always skips Claude Code's first-run questions.
  setup::Choice choice = setup::OnlineChoice(*identity_, *line_, key_, clients, model, true);
  auto prepared = setup::Prepare(beginNetworkWork(), &client_, env_, choice);
  endNetworkWork();
  if (!prepared) {
    view.error = api::Scrub(prepared.error().Message(), key_);
    step({"生成配置", false, view.error, ""});
    return false;
  }
  prepared_ = std::move(*prepared);
  view.ok = true;
  view.backupRoot = env_.BackupRoot();
  std::vector<std::string> names;
  for (const auto& c : clients) names.push_back(clientName(c));
  step({"选择客户端", true, core::Join(names, "、"), ""});
  return true;
}

// The default model, and the one Codex takes when the catalog lacks it.
void App::modelStep(PrepareView& view) {
  const setup::Prepared& p = *prepared_;
  if (!p.Choice.NeedsGeminiModel()) return;
  view.model = p.Choice.GeminiModel;
  std::string detail = view.model;
  const auto* codex = p.Output<gen::CodexOutput>();
  if (codex && codex->Model != view.model) {
    detail += core::Sprintf("（不在 Codex 模型目录里，Codex 用 %s）", codex->Model.c_str());
  }
  step({"选择默认模型", true, detail, ""});
}

void App::prepareReminders(PrepareView& view) {
  setup::Reminders r = setup::PlanReminders(*prepared_, detectEnv(), clients_);
  conflicts_ = std::move(r.Conflicts);
  view.envWarning = std::move(r.EnvWarning);
  envConflictSteps(view, r.Checked);
  if (r.CodexCheck) {
    codexVerCheck_ = std::move(*r.CodexCheck);
    codexVersionSteps(view);
  }
}

// The variables set elsewhere that would override what the plan writes:
// one failed step per checked client with such variables, and the client's
// all-clear step where it has one.
void App::envConflictSteps(PrepareView& view, const std::vector<std::string>& checked) {
  for (const auto& c : conflicts_) view.envConflicts.push_back(c.Name);
  for (const std::string& id : checked) {
    const clients::Client* row = clients::Find(id);
    if (!row) continue;
    std::vector<std::string> lines;
    for (const auto& c : conflicts_) {
      if (c.Client == id) lines.push_back(c.Diag());
    }
    if (!lines.empty()) {
      step({"检查环境变量", false, std::string(row->EnvOverride.Step) + core::Join(lines, "；"),
            "ENV_CONFLICT"});
    } else if (!row->EnvOverride.NoneStep.empty()) {
      step({"检查环境变量", true, std::string(row->EnvOverride.NoneStep), ""});
    }
  }
}

// Whether the detected Codex is new enough for the catalog's models.
void App::codexVersionSteps(PrepareView& view) {
  const auto& check = codexVerCheck_;
  view.codexVersionWarning = check.Warning;
  view.codexUpgradeCommand = check.UpgradeCommand;
  view.codexDesktopUpgradeHint = check.DesktopHint;
  view.codexStoreURL = check.StoreURL;
  if (!check.Warning.empty()) {
    step({"检查 Codex 版本", false, check.Warning, "CODEX_VERSION_TOO_OLD"});
  } else if (!check.CLIVersion.empty()) {
    step({"检查 Codex 版本", true, "Codex 命令行 " + check.CLIVersion + " 满足目录要求", ""});
  }
}

void App::changeViews(PrepareView& view) const {
  for (const auto& c : prepared_->Changes) {
    std::string mode(apply::ModeName(c.Mode));
    // A note may quote a value the user must set by hand.
    std::vector<std::string> notes;
    for (const auto& n : c.Notes) notes.push_back(api::Scrub(n, key_));
    // A variable that cannot be stored here: the wizard's own words, and the
    // whole setting (the key included) from its copy button, not a masked
    // value that could not be used.
    if (c.Kind == apply::ChangeKind::Env && c.Mode == apply::Mode::Skip && !notes.empty()) {
      notes[0] = "这台电脑上不能写入用户环境变量（只有 Windows 上可以），这次没有改动；需要时请自己设置 " +
                 c.EnvName + "，点「复制」把完整的设置放到剪贴板。";
    }
    view.changes.push_back({c.Path, c.Label, c.Client, mode, modeText(mode), std::move(notes)});
  }
}

}  // namespace app
