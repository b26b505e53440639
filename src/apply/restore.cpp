#include "apply/restore.hpp"

#include "apply/apply_atomic.hpp"
#include "core/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

// Puts one entry back; gives the problem text, or "" when it went well.
// `touchedVariable` is set when a variable was set or deleted.
std::string restoreEntry(const Env& env, const std::string& dir, const ManifestEntry& e,
                         bool& touchedVariable) {
  const std::string& path = e.Path;
  if (e.Kind == ChangeKind::Env) {
    if (!env.UserEnv) return path + "：当前环境无法恢复用户环境变量";
    if (e.Existed) {
      auto old = platform::ReadFile(platform::JoinPath({dir, e.Backup}));
      if (!old) return path + "：读取备份失败 " + old.error().Message();
      if (auto set = env.UserEnv->Set(e.EnvName, *old); !set) return path + "：" + set.error().Message();
    } else {
      if (auto del = env.UserEnv->Delete(e.EnvName); !del)
        return path + "：删除失败 " + del.error().Message();
    }
    touchedVariable = true;
    return "";
  }
  if (e.Existed) {
    auto old = platform::ReadFile(platform::JoinPath({dir, e.Backup}));
    if (!old) return path + "：读取备份失败 " + old.error().Message();
    if (auto written = writeFileAtomic(path, *old); !written) return path + "：" + written.error().Message();
    return "";
  }
  auto removed = removeFile(path);
  if (!removed && removed.error().Kind() != core::ErrorKind::NotFound) {
    return path + "：删除失败 " + removed.error().Message();
  }
  return "";
}

}  // namespace

core::Status restoreEntries(const Env& env, const std::string& dir,
                            const std::vector<ManifestEntry>& entries) {
  std::vector<std::string> problems;
  bool touchedVariable = false;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    std::string problem = restoreEntry(env, dir, *it, touchedVariable);
    if (!problem.empty()) problems.push_back(std::move(problem));
  }
  if (touchedVariable && env.UserEnv) (void)env.UserEnv->Broadcast();
  if (!problems.empty()) return core::Fail(core::Join(problems, "；"));
  return {};
}

core::Status markRestored(const std::string& dir, Manifest& manifest) {
  manifest.Restored = true;
  return writeManifest(dir, manifest);
}

core::Result<Backup> Restore(const Env& env) {
  auto latest = LatestBackup(env);
  if (!latest) return core::Fail(latest.error());
  if (!latest->has_value()) return core::Fail("没有可以恢复的备份");
  Backup backup = std::move(**latest);
  if (auto undone = restoreEntries(env, backup.Dir, backup.Manifest.Entries); !undone) {
    return core::Fail(core::Error::Wrap("恢复失败：", undone.error(), "（备份在 " + backup.Dir + "）"));
  }
  if (auto marked = markRestored(backup.Dir, backup.Manifest); !marked) {
    return core::Fail(core::Error::Wrap("文件已恢复，但更新备份清单失败：", marked.error()));
  }
  return backup;
}

}  // namespace apply
