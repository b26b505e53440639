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
core::Result<std::string> backUp(const Env& env, const std::vector<FileChange>& toWrite, core::TimePoint now,
                                 std::vector<TargetSeen>& seen) {
  const platform::FileWrites& fs = env.FileWrites();
  const std::string root = env.BackupRoot();
  const std::vector<std::string> created = missingFolders(root);
  auto dir = newBackupDir(fs, root, now);
  if (!dir) {
    // A changed target says more than a folder that cannot be made.
    if (auto same = checkUnchanged(env, toWrite); !same) return core::Fail(same.error());
    return core::Fail(core::Error::Wrap("创建备份目录失败：", dir.error()));
  }
  std::vector<std::string> copies(toWrite.size());
  std::vector<std::string> cloned;
  seen.assign(toWrite.size(), TargetSeen{});
  for (size_t j = 0; j < toWrite.size(); ++j) {
    const FileChange& c = toWrite[j];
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
  for (size_t j = 0; j < toWrite.size(); ++j) {
    if (copies[j].empty()) continue;
    const std::vector<std::string_view> before = toWrite[j].Before.pieces();
    if (auto copied = fs.WriteNewFile(copies[j], before, 0600, {}); !copied) {
      return core::Fail(core::Error::Wrap("备份 " + toWrite[j].Path + " 失败：", copied.error()));
    }
  }
  return *dir;
}

// The manifest of a run whose backup is complete.
Manifest manifestOf(const std::vector<FileChange>& toWrite, const std::vector<std::string>& digests,
                    const std::string& version, core::TimePoint now) {
  Manifest manifest;
  manifest.CreatedAt = now;
  manifest.AppVersion = version;
  for (size_t j = 0; j < toWrite.size(); ++j) {
    const FileChange& c = toWrite[j];
    ManifestEntry entry{c.Kind, c.EnvName, c.Path, c.Label, c.Existed, "", digests[j], ""};
    if (c.Existed) entry.Backup = backupFileName(static_cast<int>(j + 1), c);
    if (c.Kind == ChangeKind::Env && c.Existed && c.EnvExpandable) entry.EnvType = kExpandableEnvType;
    manifest.Entries.push_back(std::move(entry));
  }
  return manifest;
}

// The changes that write something, in the plan's order.
std::vector<FileChange> writingChanges(const std::vector<FileChange>& changes) {
  std::vector<FileChange> toWrite;
  for (const FileChange& c : changes) {
    if (c.Writes()) toWrite.push_back(c);
  }
  return toWrite;
}

// A relative path would land elsewhere when the run is undone or restored
// from another folder.
core::Status checkAbsolute(const std::vector<FileChange>& toWrite) {
  for (const FileChange& c : toWrite) {
    if (c.Kind != ChangeKind::Env && !platform::IsAbsolutePath(c.Path)) {
      return core::Fail(c.Path + " 不是绝对路径，没有写入任何文件");
    }
  }
  return {};
}

// Removes the temporary files of killed runs beside the targets and in the
// backup folders (a run killed while writing a manifest leaves one there).
void removeLeftovers(const Env& env, const std::vector<FileChange>& toWrite) {
  std::vector<std::string> targets = backupManifestPaths(env);
  for (const FileChange& c : toWrite) {
    if (c.Kind != ChangeKind::Env) targets.push_back(c.Path);
  }
  removeLeftoverTemps(env.FileWrites(), targets);
}

// A run's backup once it is complete and its manifest written.
struct BackedUp {
  std::string dir;
  Manifest manifest;
};

// Backs up every target (backUp), then writes the manifest with the
// digests once they are ready.
core::Result<BackedUp> backUpWithManifest(const Env& env, const std::vector<FileChange>& toWrite,
                                          const std::string& version, core::TimePoint now,
                                          std::future<Digests>& digests, std::vector<TargetSeen>& seen) {
  auto dir = backUp(env, toWrite, now, seen);
  if (!dir) return core::Fail(dir.error());
  auto sums = digests.get();
  if (!sums) return core::Fail(sums.error());
  BackedUp run{*dir, manifestOf(toWrite, *sums, version, now)};
  if (auto saved = writeManifest(env.FileWrites(), run.dir, run.manifest); !saved) {
    return core::Fail(core::Error::Wrap("写备份清单失败：", saved.error()));
  }
  return run;
}

// After the write of `failed` failed with `cause`: puts back the
// `writtenBefore` changes written before it, marks the backup as used and
// says what happened.
core::Error undoAfterFailedWrite(const Env& env, BackedUp& run, size_t writtenBefore,
                                 const FileChange& failed, const core::Error& cause) {
  std::vector<ManifestEntry> done(run.manifest.Entries.begin(),
                                  run.manifest.Entries.begin() + static_cast<long>(writtenBefore));
  std::vector<KeptEdit> keptEdits;
  auto undone = restoreEntries(env, run.dir, done, &keptEdits);
  run.manifest.Restored = true;
  (void)writeManifest(env.FileWrites(), run.dir, run.manifest);
  const std::string head = "写入 " + failed.Path + " 失败：";
  std::string tail = undone ? "；已把之前改过的配置恢复原样"
                            : "；回滚也失败了：" + undone.error().Message() + "（备份在 " + run.dir + "）";
  // A file a client changed after our write is set back too: say where its
  // changed version went.
  for (const KeptEdit& e : keptEdits) tail += "；" + KeptEditText(e);
  return core::Error::Wrap(head, cause, tail);
}

// Writes each change in order once its backup is complete; the first that
// fails (or whose target changed since it was checked) undoes the ones
// before it.
core::Result<Result> writeAll(const Env& env, const std::vector<FileChange>& toWrite, BackedUp& run,
                              const std::vector<TargetSeen>& seen, StagedWrites& staged,
                              const ApplySteps& steps) {
  Result result;
  result.BackupDir = run.dir;
  bool setVariable = false;
  for (size_t k = 0; k < toWrite.size(); ++k) {
    const FileChange& c = toWrite[k];
    core::Status written = stillAsSeen(c, seen[k]);
    if (written) written = steps.write(env, c, staged.at(k));
    if (!written) return core::Fail(undoAfterFailedWrite(env, run, k, c, written.error()));
    staged.done(k);
    if (c.Kind == ChangeKind::Env) setVariable = true;
    result.Written.push_back(c);
  }
  if (setVariable && env.UserEnv) (void)env.UserEnv->Broadcast();
  return result;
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
  const std::vector<FileChange> toWrite = writingChanges(changes);
  if (toWrite.empty()) return Result{};
  if (auto absolute = checkAbsolute(toWrite); !absolute) return core::Fail(absolute.error());

  // Another copy of the program writing here now would remove our
  // temporary files, and we its.
  auto lock = LockForWriting(env);
  if (!lock) return core::Fail(lock.error());

  // While the targets are checked and backed up, the digests for the
  // manifest are computed and the new bytes are written beside the
  // targets. Both wait for their threads when the run stops early.
  std::future<Digests> digests = startDigests(toWrite, steps.digest);
  removeLeftovers(env, toWrite);
  const StagedWrites::StageFn stageOne = [&](const FileChange& c) { return steps.stage(env, c); };
  StagedWrites staged(env.FileWrites(), toWrite, stageOne);

  // The backup must hold what is really there: a file that a client rewrote
  // after planning would otherwise be overwritten and its new content lost.
  std::vector<TargetSeen> seen;
  auto run = backUpWithManifest(env, toWrite, version, now, digests, seen);
  if (!run) return core::Fail(run.error());
  return writeAll(env, toWrite, *run, seen, staged, steps);
}

core::Result<Result> Apply(const Env& env, const std::vector<FileChange>& changes, const std::string& version,
                           core::TimePoint now) {
  return applyWith(env, changes, version, now, ApplySteps{});
}

}  // namespace apply
