// The diagnostics report of the wizard pass so far.
#include "app/app.hpp"
#include "app/names.hpp"
#include "clients/table.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "detect/desktop.hpp"
#include "diag/os_version.hpp"
#include "diag/report.hpp"
#include "diag/report_lines.hpp"

namespace app {

// Gathers the state of the current pass under one lock, so the parts of a report belong together.
// Steps that have not happened yet leave their part out, or say so as the line entry does, so a
// report can be made before identification too.
std::string App::Diagnostics() {
  std::lock_guard lock(mu_);
  diag::Report r;
  r.Version = core::GetSettings().version;
  r.System = caps_.osVersion ? caps_.osVersion() : diag::OSVersion();
  r.Time = caps_.now ? caps_.now() : std::chrono::system_clock::now();
  r.Key = key_;

  if (identity_) {
    r.Platform = identity_->Platform;
    if (line_) {
      r.Line = line_->Line.Name + " " + line_->Line.BaseURL + "（用户选择，" + line_->MarkupDiag() + "）";
    } else {
      r.Line = "尚未确认（默认选中 " + identity_->Selected + "）";
    }
    // This assignment replaces the whole list, so it has to come before the pushes below that add
    // conflict, version and environment reminders.
    r.Reminders = identity_->Warnings;
    if (std::string basis = identity_->GeminiBasis(); !basis.empty()) {
      if (prepared_) {
        std::vector<std::string> names;
        for (const auto& c : prepared_->Choice.Clients) names.push_back(clientName(c));
        basis += "；用户勾选 " + core::Join(names, "、") + "，默认模型 " + prepared_->Choice.GeminiModel;
      }
      r.Clients.push_back(basis);
    }
  }
  for (const auto& c : conflicts_) r.Reminders.push_back(diag::ConflictReminder(c));
  if (!codexVerCheck_.Warning.empty()) r.Reminders.push_back(codexVerCheck_.Warning);
  // The list of the last DetectClients run. beginPass does not clear it, so it can be older than
  // the current key.
  for (const auto& c : clients_) r.Clients.push_back(diag::ClientLine(c));

  // The two process checks below run now instead of reading stored state, so they show what is
  // running when the report is made.
  const detect::Env de = detectEnv();
  if (auto [running, processes] = detect::DesktopRunning(de); !processes.empty()) {
    r.Clients.push_back("当前判定为 " + clients::AppName(clients::kDesktop) + "的进程：" +
                        core::Join(processes, "；"));
  }
  if (auto [running, processes] = detect::CodexAppRunning(de); !processes.empty()) {
    r.Clients.push_back("当前判定为 " + clients::AppName(clients::kCodex) + "的进程：" +
                        core::Join(processes, "；"));
  }

  r.Steps = steps_;
  if (result_) {
    r.BackupDir = result_->BackupDir;
    for (const auto& c : result_->Written)
      r.Written.push_back(std::string(apply::ModeName(c.Mode)) + " " + c.Path);
  }
  if (env_.Getenv) {
    for (std::string_view name : diag::ReportedEnvVars()) {
      // Only the variable's name goes into the reminder, not its value.
      if (!env_.Getenv(std::string(name)).empty()) r.Reminders.push_back(diag::EnvSetReminder(name));
    }
  }
  return r.Text();
}

core::Status App::CopyDiagnostics() {
  // Diagnostics has released the lock by the time CopyText runs.
  return CopyText(Diagnostics());
}

}  // namespace app
