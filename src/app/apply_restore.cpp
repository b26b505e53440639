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
  if (auto latest = apply::LatestBackup(env_); latest && *latest) {
    std::vector<std::string> paths;
    for (const auto& e : (*latest)->Manifest.Entries) paths.push_back(e.Path);
    if (auto names = runningApps(paths); !names.empty()) {
      view.error = runningMessage(names);
      view.runningApps = std::move(names);
      return view;
    }
  }
  auto backup = apply::Restore(env_);
  if (!backup) {
    view.error = backup.error().Message();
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

}  // namespace app
