// Backup folders: one per apply run under Env::BackupRoot(), named after the
// moment of the run, holding numbered copies of what the run replaced and
// its manifest. Folders stay on disk for good; a restore only marks them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "apply/env.hpp"
#include "apply/manifest.hpp"
#include "core/error.hpp"
#include "core/time.hpp"

namespace apply {

/// A file (or variable) that was changed after the run wrote it, and where
/// restoring saved that changed version before putting the old one back.
struct KeptEdit {
  /// The entry's path (for a variable its display path).
  std::string Path;
  /// Full path of the saved copy, inside the backup folder's "restored-over".
  std::string SavedAs;

  bool operator==(const KeptEdit&) const = default;
};

/// The sentence that tells the user about a kept edit: "PATH 在写入后又被改动过，
/// 改动后的内容已另存为 SAVED".
std::string KeptEditText(const KeptEdit& kept);

/// One backup folder found on disk.
struct Backup {
  /// Full path of the folder.
  std::string Dir;
  apply::Manifest Manifest;
  /// Filled by Restore: the later edits it saved, in the order met.
  std::vector<KeptEdit> KeptEdits;
};

/// {"dir": ..., "manifest": {...}}, and "kept_edits": [{"path", "saved_as"}]
/// when a restore saved any.
void to_json(nlohmann::ordered_json& j, const Backup& backup);

/// The newest backup whose manifest says it was not restored yet, "newest"
/// meaning the latest run instant (backupIsOlder). Folders without a
/// readable, valid manifest are passed over. No backup root, or no
/// qualifying folder, gives nothing and no error; other failures to list the
/// root are errors.
core::Result<std::optional<Backup>> LatestBackup(const Env& env);

/// Whether backup folder `nameA` with manifest `a` comes from an older run
/// than `nameB` with `b`. Folder names are local time and go backwards after
/// a daylight-saving fall-back or a change of time zone, so the manifests'
/// instants decide; the name (its "-N" suffix as a number) only breaks ties,
/// and stands in for the time of a manifest that has none readable.
bool backupIsOlder(const std::string& nameA, const Manifest& a, const std::string& nameB, const Manifest& b);

/// The folder name of a run at local time `t`: "20250301-140509".
std::string backupDirName(const core::LocalTime& t);

/// Creates a new, empty backup folder under `root` (created with its parents
/// when missing, 0700) named after `now` in local time; when the name is
/// taken, "-1" up to "-99" is appended. Fails with "备份目录重名过多" after
/// 100 taken names.
core::Result<std::string> newBackupDir(const platform::FileWrites& fs, const std::string& root,
                                       core::TimePoint now);

/// The manifest path ("manifest.json") of every folder under the backup
/// root, whether it is there or not: a run killed while writing it leaves
/// its temporary file beside it, which the leftovers cleanup then finds.
std::vector<std::string> backupManifestPaths(const Env& env);

/// `path` and those of its parents that do not exist yet, outermost first:
/// the folders that creating `path` makes.
std::vector<std::string> missingFolders(const std::string& path);

/// Undoes a backup folder of a run that stopped before backing up: deletes
/// the `files` made in it, the folder itself and then the `created` folders
/// above it (missingFolders before it was made) that are empty again.
void discardBackupDir(const platform::FileWrites& fs, const std::string& dir,
                      const std::vector<std::string>& files, const std::vector<std::string>& created);

/// The name of the backup copy of the change at `position` (counting from 1):
/// "%02d-" + the file name, or + NAME.env for a variable.
std::string backupFileName(int position, const FileChange& change);

}  // namespace apply
