// Writing the prepared plan, and undoing the latest write.
#include "api/key_text.hpp"
#include "app/app.hpp"
#include "app/names.hpp"
#include "apply/backup.hpp"
#include "apply/restore.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "core/time.hpp"

namespace app {

ApplyView App::Apply() {
  std::lock_guard lock(mu_);
  ApplyView view;
  if (!prepared_) {
    view.error = "请先生成配置";
    return view;
  }
  if (planWritten_) {
    view.error = "这份配置已经写入过了，没有再写一次；要重新写入，请重新生成配置";
    return view;
  }
  if (auto names = runningApps(preparedPaths()); !names.empty()) {
    view.error = runningMessage(names);
    view.runningApps = std::move(names);
    return view;
  }
  auto now = caps_.now ? caps_.now() : std::chrono::system_clock::now();
  auto result = apply::Apply(env_, prepared_->Changes, core::GetSettings().version, now);
  if (!result) {
    view.error = api::Scrub(result.error().Message(), key_);
    step({"写入", false, view.error, ""});
    return view;
  }
  result_ = std::move(*result);
  planWritten_ = true;
  view.ok = true;
  view.backupDir = result_->BackupDir;
  for (const auto& c : result_->Written) view.written.push_back(c.Path);
  step({"写入", true, core::Sprintf("%d 项配置", static_cast<int>(result_->Written.size())), ""});
  return view;
}

RestoreView App::Restore() {
  std::lock_guard lock(mu_);
  RestoreView view;
  // Without a home folder every backup path would be relative to wherever
  // the program was started: refuse instead of restoring from there.
  if (envErr_) {
    view.error = apply::NoHomeMessage(*envErr_);
    step({"恢复原配置", false, view.error, ""});
    return view;
  }
  auto latest = apply::LatestBackup(env_);
  if (latest && *latest) {
    std::vector<std::string> paths;
    for (const auto& e : (*latest)->Manifest.Entries) paths.push_back(e.Path);
    if (auto names = runningApps(paths); !names.empty()) {
      view.error = runningMessage(names);
      view.runningApps = std::move(names);
      return view;
    }
  }
  apply::RestoreProgress progress;
  auto backup = apply::Restore(env_, &progress);
  // Whatever was put back, the plan was made against the files as they were.
  if (latest && *latest) endPlan();
  if (!backup) {
    view.error = backup.error().Message();
    // Part way: say what was put back and what was not.
    for (const auto& e : progress.Undone) (e.Existed ? view.restored : view.removed).push_back(e.Path);
    for (const auto& e : progress.Left) view.notRestored.push_back(e.Path);
    step({"恢复原配置", false, view.error, ""});
    return view;
  }
  view.ok = true;
  view.when = core::FormatLocalDateTime(backup->Manifest.CreatedAt);
  for (const auto& e : backup->Manifest.Entries) (e.Existed ? view.restored : view.removed).push_back(e.Path);
  for (const auto& k : backup->KeptEdits) {
    view.keptEdits.push_back(apply::KeptEditText(k));
  }
  auto after = apply::LatestBackup(env_);
  view.more = after && after->has_value();
  step({"恢复原配置", true, "备份时间 " + view.when, ""});
  return view;
}

void App::endPlan() {
  prepared_.reset();
  result_.reset();
  planWritten_ = false;
}

}  // namespace app
