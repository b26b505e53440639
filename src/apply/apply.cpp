#include "apply/apply.hpp"

#include <future>
#include <utility>

#include <nlohmann/json.hpp>

#include "apply/apply_ahead.hpp"
#include "apply/apply_atomic.hpp"
#include "apply/backup.hpp"
#include "apply/leftovers.hpp"
#include "apply/restore.hpp"
#include "apply/write_lock.hpp"
#include "core/sha256.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

core::Error changedSincePlanning(const FileChange& change) {
  return core::Error(change.Path + " 在生成配置之后被改动过，请重新生成配置");
}

// Compares the file at `readPath` (the target, or the backup just made of
// it) with the change's Before and Existed; messages name the target.
core::Status checkFile(const FileChange& change, const std::string& readPath) {
  // Compared block by block: a large file is not held in memory twice.
  const std::vector<std::string_view> before = change.Before.pieces();
  auto same = platform::FileHolds(readPath, before);
  if (!same) {
    if (same.error().Kind() != core::ErrorKind::NotFound) {
      return core::Fail(core::Error::Wrap("读取 " + change.Path + " 失败：", same.error()));
    }
    if (change.Existed) return core::Fail(changedSincePlanning(change));
    return {};
  }
  if (!change.Existed || !*same) return core::Fail(changedSincePlanning(change));
  return {};
}

// Reads what is there now and compares it with the change's Before and
// Existed. Without a store nothing can be read back for a variable; the
// write itself then fails with its own message.
core::Status checkOne(const Env& env, const FileChange& change) {
  if (change.Kind == ChangeKind::Env) {
    if (!env.UserEnv) return {};
    auto now = env.UserEnv->Get(change.EnvName);
    if (!now)
      return core::Fail(core::Error::Wrap("读取用户环境变量 " + change.EnvName + " 失败：", now.error()));
    if (now->present != change.Existed || now->value != change.Before)
      return core::Fail(changedSincePlanning(change));
    return {};
  }
  return checkFile(change, change.Path);
}

// What was at a file change's target when it was found to hold what planning
// saw: the stamp of that file, or that nothing was there.
struct TargetSeen {
  bool known = false;  ///< false when the stamp could not be taken
  bool present = false;
  platform::FileStamp stamp;
};

TargetSeen seeTarget(const FileChange& change) {
  if (change.Kind == ChangeKind::Env) return {};
  auto stamp = platform::StampOf(change.Path);
  if (stamp) return {true, true, *stamp};
  if (stamp.error().Kind() == core::ErrorKind::NotFound) return {true, false, {}};
  return {};
}

// Whether the target is still the file that was checked: a client that
// rewrote it (or created or removed it) since then would lose that write to
// ours. A stamp that cannot be taken now is left to the write to report.
core::Status stillAsSeen(const FileChange& change, const TargetSeen& seen) {
  if (!seen.known) return {};
  auto now = platform::StampOf(change.Path);
  if (!now && now.error().Kind() != core::ErrorKind::NotFound) return {};
  if (now.has_value() != seen.present || (now && *now != seen.stamp)) {
    return core::Fail(changedSincePlanning(change));
  }
  return {};
}

// Makes the run's backup folder and puts into it what each change replaces,
// checking on the way that every target still holds what planning saw. A
// file is cloned or linked where the file system allows it and then
// compared through its backup, which proves both that it is unchanged and
// that the backup holds exactly Before; otherwise it is compared in place
// and copied from Before. A changed target leaves nothing behind. `seen`
// gets what each target was when it was checked (its stamp is taken first,
// so that a write during the check shows later as a changed stamp).
core::Result<std::string> backUp(const Env& env, const std::vector<FileChange>& kept, core::TimePoint now,
                                 std::vector<TargetSeen>& seen) {
  const platform::FileWrites& fs = env.FileWrites();
  const std::string root = env.BackupRoot();
  const std::vector<std::string> created = missingFolders(root);
  auto dir = newBackupDir(fs, root, now);
  if (!dir) {
    // A changed target says more than a folder that cannot be made.
    if (auto same = checkUnchanged(env, kept); !same) return core::Fail(same.error());
    return core::Fail(core::Error::Wrap("创建备份目录失败：", dir.error()));
  }
  std::vector<std::string> copies(kept.size());
  std::vector<std::string> cloned;
  seen.assign(kept.size(), TargetSeen{});
  for (size_t j = 0; j < kept.size(); ++j) {
    const FileChange& c = kept[j];
    seen[j] = seeTarget(c);
    if (c.Existed) copies[j] = platform::JoinPath({*dir, backupFileName(static_cast<int>(j + 1), c)});
    core::Status same;
    if (c.Existed && c.Kind == ChangeKind::File) {
      auto source = platform::FinalTarget(c.Path);
      const bool made = source && fs.CloneOrLinkFile(*source, copies[j]);
      same = checkFile(c, made ? copies[j] : c.Path);
      if (made) cloned.push_back(std::exchange(copies[j], ""));
    } else {
      same = checkOne(env, c);
    }
    if (!same) {
      discardBackupDir(fs, *dir, cloned, created);
      return core::Fail(same.error());
    }
  }
  for (size_t j = 0; j < kept.size(); ++j) {
    if (copies[j].empty()) continue;
    const std::vector<std::string_view> before = kept[j].Before.pieces();
    if (auto copied = fs.WriteNewFile(copies[j], before, 0600, {}); !copied) {
      return core::Fail(core::Error::Wrap("备份 " + kept[j].Path + " 失败：", copied.error()));
    }
  }
  return *dir;
}

// The manifest of a run whose backup is complete.
Manifest manifestOf(const std::vector<FileChange>& kept, const std::vector<std::string>& digests,
                    const std::string& version, core::TimePoint now) {
  Manifest manifest;
  manifest.CreatedAt = now;
  manifest.AppVersion = version;
  for (size_t j = 0; j < kept.size(); ++j) {
    const FileChange& c = kept[j];
    ManifestEntry entry{c.Kind, c.EnvName, c.Path, c.Label, c.Existed, "", digests[j], ""};
    if (c.Existed) entry.Backup = backupFileName(static_cast<int>(j + 1), c);
    if (c.Kind == ChangeKind::Env && c.Existed && c.EnvExpandable) entry.EnvType = kExpandableEnvType;
    manifest.Entries.push_back(std::move(entry));
  }
  return manifest;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const Result& result) {
  j = nlohmann::ordered_json::object();
  j["backup_dir"] = result.BackupDir;
  j["written"] = nlohmann::ordered_json::array();
  for (const FileChange& c : result.Written) j["written"].push_back(c);
}

core::Result<StagedFile> stageChange(const Env& env, const FileChange& change) {
  return stageFile(env.FileWrites(), change.Path, change.After.pieces());
}

core::Status writeChange(const Env& env, const FileChange& change, const StagedFile* staged) {
  if (change.Kind == ChangeKind::Env) {
    if (!env.UserEnv) return core::Fail("当前环境未提供用户环境变量写入通道");
    return env.UserEnv->Set(change.EnvName, change.After.str());
  }
  if (staged) return commitFile(env.FileWrites(), *staged);
  return writeFileAtomic(env.FileWrites(), change.Path, change.After.pieces());
}

core::Status checkUnchanged(const Env& env, const std::vector<FileChange>& changes) {
  for (const FileChange& c : changes) {
    if (!c.Writes()) continue;
    if (auto same = checkOne(env, c); !same) return same;
  }
  return {};
}

std::string afterDigest(const FileChange& change) {
  return core::Sha256Hex(change.After.pieces());
}

core::Result<Result> applyWith(const Env& env, const std::vector<FileChange>& changes,
                               const std::string& version, core::TimePoint now, const ApplySteps& steps) {
  std::vector<FileChange> kept;
  for (const FileChange& c : changes) {
    if (c.Writes()) kept.push_back(c);
  }
  if (kept.empty()) return Result{};

  // A relative path would land elsewhere when the run is undone or restored
  // from another folder.
  for (const FileChange& c : kept) {
    if (c.Kind != ChangeKind::Env && !platform::IsAbsolutePath(c.Path)) {
      return core::Fail(c.Path + " 不是绝对路径，没有写入任何文件");
    }
  }

  // Another copy of the program writing here now would remove our
  // temporary files, and we its.
  auto lock = LockForWriting(env);
  if (!lock) return core::Fail(lock.error());

  // While the targets are checked and backed up, the digests for the
  // manifest are computed and the new bytes are written beside the
  // targets. Both wait for their threads when the run stops early.
  std::future<Digests> digests = startDigests(kept, steps.digest);
  // The backup folders too: a run killed while writing a manifest leaves its
  // temporary file there.
  std::vector<std::string> targets = backupManifestPaths(env);
  for (const FileChange& c : kept) {
    if (c.Kind != ChangeKind::Env) targets.push_back(c.Path);
  }
  removeLeftoverTemps(env.FileWrites(), targets);
  const StagedWrites::StageFn stageOne = [&](const FileChange& c) { return steps.stage(env, c); };
  StagedWrites staged(env.FileWrites(), kept, stageOne);

  // The backup must hold what is really there: a file that a client rewrote
  // after planning would otherwise be overwritten and its new content lost.
  std::vector<TargetSeen> seen;
  auto dir = backUp(env, kept, now, seen);
  if (!dir) return core::Fail(dir.error());
  auto sums = digests.get();
  if (!sums) return core::Fail(sums.error());
  auto manifest = manifestOf(kept, *sums, version, now);
  if (auto saved = writeManifest(env.FileWrites(), *dir, manifest); !saved) {
    return core::Fail(core::Error::Wrap("写备份清单失败：", saved.error()));
  }

  Result result;
  result.BackupDir = *dir;
  bool setVariable = false;
  for (size_t k = 0; k < kept.size(); ++k) {
    const FileChange& c = kept[k];
    core::Status written = stillAsSeen(c, seen[k]);
    if (written) written = steps.write(env, c, staged.at(k));
    if (!written) {
      std::vector<ManifestEntry> done(manifest.Entries.begin(),
                                      manifest.Entries.begin() + static_cast<long>(k));
      std::vector<KeptEdit> kept;
      auto undone = restoreEntries(env, *dir, done, &kept);
      manifest.Restored = true;
      (void)writeManifest(env.FileWrites(), *dir, manifest);
      const std::string head = "写入 " + c.Path + " 失败：";
      std::string tail = undone ? "；已把之前改过的配置恢复原样"
                                : "；回滚也失败了：" + undone.error().Message() + "（备份在 " + *dir + "）";
      // A file a client changed after our write is set back too: say where
      // its changed version went.
      for (const KeptEdit& e : kept) tail += "；" + KeptEditText(e);
      return core::Fail(core::Error::Wrap(head, written.error(), tail));
    }
    staged.done(k);
    if (c.Kind == ChangeKind::Env) setVariable = true;
    result.Written.push_back(c);
  }
  if (setVariable && env.UserEnv) (void)env.UserEnv->Broadcast();
  return result;
}

core::Result<Result> Apply(const Env& env, const std::vector<FileChange>& changes, const std::string& version,
                           core::TimePoint now) {
  return applyWith(env, changes, version, now, ApplySteps{});
}

}  // namespace apply
