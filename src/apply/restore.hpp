// Restoring: putting the configuration back as it was before the newest run
// that was not restored yet. Files the run replaced get their old bytes back,
// files it created are deleted, user variables are set back or removed; the
// backup is then marked, so the next restore goes one run further back.
#pragma once

#include <string>
#include <vector>

#include "apply/backup.hpp"
#include "apply/env.hpp"
#include "apply/manifest.hpp"
#include "core/error.hpp"

namespace apply {

/// The folder inside a backup folder where restoring saves what it would
/// otherwise destroy.
inline constexpr const char* kRestoredOverDir = "restored-over";

/// How far a restore got: the entries put back (or removed) and those left
/// as they were, each in manifest order. Filled also when it failed.
struct RestoreProgress {
  std::vector<ManifestEntry> Undone;
  std::vector<ManifestEntry> Left;
};

/// Restores the newest unrestored backup and gives it with Restored set and
/// the later edits it saved in KeptEdits. Before anything is touched, every
/// file entry must be an absolute path inside Env::WritableRoots() and every
/// backup copy name a plain file name; otherwise "拒绝恢复：...，没有改动任何
/// 文件". Leftover temporary files in the backup folders and beside the
/// entries are removed first.
/// Other errors: "没有可以恢复的备份"; "恢复失败：<problems>（备份在 DIR）"
/// (the backup stays unrestored and is offered again); "文件已恢复，但更新
/// 备份清单失败：..." when only marking it failed. `progress`, when given,
/// says which entries were undone, also when it failed part way.
core::Result<Backup> Restore(const Env& env, RestoreProgress* progress = nullptr);

/// Undoes `entries` of the backup folder `dir`, last entry first, going on
/// after a problem. Broadcasts once when a variable was set or deleted. The
/// error lists every problem, joined with "；", in the order met.
///
/// Nothing is destroyed without a copy: when a file (or variable) is not
/// what the run wrote (its SHA-256 differs, or the entry has none) and not
/// already what restoring puts back, its present bytes are first saved to
/// `dir`/restored-over/NN-name (owner-only) and listed in `kept`. A place
/// whose present content cannot be read or saved is left alone and counts
/// as a problem. `progress`, when given, gets each entry as undone or left.
core::Status restoreEntries(const Env& env, const std::string& dir, const std::vector<ManifestEntry>& entries,
                            std::vector<KeptEdit>* kept = nullptr, RestoreProgress* progress = nullptr);

/// Sets Restored and rewrites the folder's "manifest.json".
core::Status markRestored(const platform::FileWrites& fs, const std::string& dir, Manifest& manifest);

}  // namespace apply
