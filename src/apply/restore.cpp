#include "apply/restore.hpp"

#include <optional>

#include "apply/apply_atomic.hpp"
#include "apply/leftovers.hpp"
#include "apply/write_lock.hpp"
#include "core/sha256.hpp"
#include "core/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

// What is at an entry's place now: nothing, or its bytes (a variable's value).
using Present = std::optional<std::string>;

// The name a later edit of the entry at `position` is saved under: the name
// of its backup copy when it has one, else "%02d-" + the file (or NAME.env).
std::string keptName(int position, const ManifestEntry& e) {
  if (!e.Backup.empty()) return e.Backup;
  const std::string name =
      e.Kind == ChangeKind::Env && !e.EnvName.empty() ? e.EnvName + ".env" : platform::BaseName(e.Path);
  return core::Sprintf("%02d-%s", position, name.c_str());
}

// Saves `bytes` into the folder's "restored-over" under `name`, or under
// name-1, name-2, ... when an earlier restore saved something else there.
// The same bytes saved before (a restore killed half-way and run again) are
// not saved twice.
core::Result<std::string> saveCopy(const platform::FileWrites& fs, const std::string& dir,
                                   const std::string& name, const std::string& bytes) {
  const std::string folder = platform::JoinPath({dir, kRestoredOverDir});
  if (auto made = fs.MakeDirs(folder, 0700); !made) return core::Fail(made.error());
  for (int i = 0; i < 100; ++i) {
    const std::string path =
        platform::JoinPath({folder, i == 0 ? name : core::Sprintf("%s-%d", name.c_str(), i)});
    auto there = platform::ReadFile(path);
    if (there && *there == bytes) return path;
    if (there) continue;
    if (there.error().Kind() != core::ErrorKind::NotFound) return core::Fail(there.error());
    if (auto written = writeFileAtomic(fs, path, bytes); !written) return core::Fail(written.error());
    return path;
  }
  return core::Fail("重名过多");
}

// Before an entry's place is overwritten with `restoring` (or emptied when
// that is nothing): keeps what is there when it is not what the run wrote,
// unless restoring puts back those very bytes. Gives the problem text, or "".
std::string keepLaterEdit(const platform::FileWrites& fs, const std::string& dir, int position,
                          const ManifestEntry& e, const Present& now, const Present& restoring,
                          std::vector<KeptEdit>* kept) {
  if (!now) return "";
  if (restoring && *now == *restoring) return "";
  if (!e.Sha256.empty() && core::Sha256Hex(*now) == e.Sha256) return "";
  auto saved = saveCopy(fs, dir, keptName(position, e), *now);
  if (!saved) return e.Path + "：保存改动过的内容失败 " + saved.error().Message();
  if (kept) kept->push_back({e.Path, *saved});
  return "";
}

std::string restoreVariable(const Env& env, const std::string& dir, int position, const ManifestEntry& e,
                            bool& touchedVariable, std::vector<KeptEdit>* kept) {
  const std::string& path = e.Path;
  if (!env.UserEnv) return path + "：当前环境无法恢复用户环境变量";
  Present old;
  if (e.Existed) {
    auto copy = platform::ReadFile(platform::JoinPath({dir, e.Backup}));
    if (!copy) return path + "：读取备份失败 " + copy.error().Message();
    old = std::move(*copy);
  }
  auto current = env.UserEnv->Get(e.EnvName);
  if (!current) return path + "：读取当前值失败 " + current.error().Message();
  const Present now = current->present ? Present(current->value) : std::nullopt;
  if (auto problem = keepLaterEdit(env.FileWrites(), dir, position, e, now, old, kept); !problem.empty())
    return problem;
  if (old) {
    auto set = e.EnvType == kExpandableEnvType ? env.UserEnv->SetExpandable(e.EnvName, *old)
                                               : env.UserEnv->Set(e.EnvName, *old);
    if (!set) return path + "：" + set.error().Message();
  } else {
    if (auto del = env.UserEnv->Delete(e.EnvName); !del) return path + "：删除失败 " + del.error().Message();
  }
  touchedVariable = true;
  return "";
}

std::string restoreFile(const platform::FileWrites& fs, const std::string& dir, int position,
                        const ManifestEntry& e, std::vector<KeptEdit>* kept) {
  const std::string& path = e.Path;
  Present old;
  if (e.Existed) {
    auto copy = platform::ReadFile(platform::JoinPath({dir, e.Backup}));
    if (!copy) return path + "：读取备份失败 " + copy.error().Message();
    old = std::move(*copy);
  }
  auto current = platform::ReadFile(path);
  if (!current && current.error().Kind() != core::ErrorKind::NotFound) {
    // What cannot be read cannot be kept, so it is not overwritten either.
    return path + "：读取当前内容失败 " + current.error().Message();
  }
  const Present now = current ? Present(std::move(*current)) : std::nullopt;
  if (auto problem = keepLaterEdit(fs, dir, position, e, now, old, kept); !problem.empty()) return problem;
  if (old) {
    if (auto written = writeFileAtomic(fs, path, *old); !written)
      return path + "：" + written.error().Message();
    return "";
  }
  if (!now) return "";
  auto removed = removeFile(fs, path);
  if (!removed && removed.error().Kind() != core::ErrorKind::NotFound) {
    return path + "：删除失败 " + removed.error().Message();
  }
  return "";
}

// A backup is put back only when every entry names a place this environment
// writes: a manifest edited by hand, or written by a run whose home folder was
// relative, must not make a restore write or delete elsewhere.
core::Status checkEntries(const Env& env, const Backup& backup) {
  const std::vector<std::string> roots = env.WritableRoots();
  auto refuse = [&](const std::string& why) {
    return core::Fail("拒绝恢复：" + why + "（备份在 " + backup.Dir + "），没有改动任何文件");
  };
  for (const ManifestEntry& e : backup.Manifest.Entries) {
    if (e.Existed && (e.Backup.empty() || e.Backup != platform::BaseName(e.Backup) || e.Backup == "." ||
                      e.Backup == "..")) {
      return refuse("备份清单里 " + e.Path + " 的备份文件名“" + e.Backup + "”不对");
    }
    if (e.Kind == ChangeKind::Env) continue;
    if (!platform::IsAbsolutePath(e.Path)) return refuse("备份清单里的路径 " + e.Path + " 不是绝对路径");
    bool inside = false;
    for (const std::string& root : roots) inside = inside || platform::IsWithin(root, e.Path);
    if (!inside) return refuse("备份清单里的路径 " + e.Path + " 不在用户目录和各客户端的目录里");
  }
  return {};
}

}  // namespace

core::Status restoreEntries(const Env& env, const std::string& dir, const std::vector<ManifestEntry>& entries,
                            std::vector<KeptEdit>* kept, RestoreProgress* progress) {
  std::vector<std::string> problems;
  std::vector<bool> left(entries.size(), false);
  bool touchedVariable = false;
  for (size_t i = entries.size(); i-- > 0;) {
    const ManifestEntry& e = entries[i];
    const int position = static_cast<int>(i + 1);
    std::string problem = e.Kind == ChangeKind::Env
                              ? restoreVariable(env, dir, position, e, touchedVariable, kept)
                              : restoreFile(env.FileWrites(), dir, position, e, kept);
    if (!problem.empty()) {
      problems.push_back(std::move(problem));
      left[i] = true;
    }
  }
  if (progress) {
    for (size_t i = 0; i < entries.size(); ++i)
      (left[i] ? progress->Left : progress->Undone).push_back(entries[i]);
  }
  if (touchedVariable && env.UserEnv) (void)env.UserEnv->Broadcast();
  if (!problems.empty()) return core::Fail(core::Join(problems, "；"));
  return {};
}

core::Status markRestored(const platform::FileWrites& fs, const std::string& dir, Manifest& manifest) {
  manifest.Restored = true;
  return writeManifest(fs, dir, manifest);
}

core::Result<Backup> Restore(const Env& env, RestoreProgress* progress) {
  auto latest = LatestBackup(env);
  if (!latest) return core::Fail(latest.error());
  const std::vector<std::string> manifests = backupManifestPaths(env);
  if (!latest->has_value() && manifests.empty()) return core::Fail("没有可以恢复的备份");
  // Another copy may be restoring this very backup: the newest one is read
  // again once the lock is held.
  auto lock = LockForWriting(env);
  if (!lock) return core::Fail(lock.error());
  // A run killed while writing a manifest leaves its temporary file in its
  // backup folder, which is then never offered: cleared under the lock, so
  // that another copy's files in the making are never taken for leftovers.
  removeLeftoverTemps(env.FileWrites(), manifests);
  latest = LatestBackup(env);
  if (!latest) return core::Fail(latest.error());
  if (!latest->has_value()) return core::Fail("没有可以恢复的备份");
  Backup backup = std::move(**latest);
  if (auto checked = checkEntries(env, backup); !checked) return core::Fail(checked.error());

  std::vector<std::string> places;
  for (const ManifestEntry& e : backup.Manifest.Entries) {
    if (e.Kind != ChangeKind::Env) places.push_back(e.Path);
  }
  removeLeftoverTemps(env.FileWrites(), places);

  if (auto undone = restoreEntries(env, backup.Dir, backup.Manifest.Entries, &backup.KeptEdits, progress);
      !undone) {
    return core::Fail(core::Error::Wrap("恢复失败：", undone.error(), "（备份在 " + backup.Dir + "）"));
  }
  if (auto marked = markRestored(env.FileWrites(), backup.Dir, backup.Manifest); !marked) {
    return core::Fail(core::Error::Wrap("文件已恢复，但更新备份清单失败：", marked.error()));
  }
  return backup;
}

}  // namespace apply
