// Applying a planned change list: back up everything that will be replaced
// into a new backup folder with a manifest, then write each file atomically
// and set each user variable. A failed write undoes the run's earlier writes
// and marks the backup as used.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "apply/apply_atomic.hpp"
#include "apply/env.hpp"
#include "apply/file_change.hpp"
#include "apply/manifest.hpp"
#include "core/error.hpp"
#include "core/time.hpp"

namespace apply {

/// What a successful run did.
struct Result {
  /// The run's backup folder; empty when nothing needed writing.
  std::string BackupDir;
  /// The changes written, in the order written.
  std::vector<FileChange> Written;
};

/// {"backup_dir": ..., "written": [...]}
void to_json(nlohmann::ordered_json& j, const Result& result);

/// Carries out `changes` (the whole planned list; changes that do not write
/// are passed over). `version` and `now` go into the manifest, `now` names
/// the backup folder.
///
/// Before any target is written, every target is read again and compared
/// with what planning saw (a file through its backup when that is a clone
/// or a link); a file or variable that changed since gives
/// "<path> 在生成配置之后被改动过，请重新生成配置", and nothing is written or
/// left behind; so
/// does a file path that is not absolute ("<path> 不是绝对路径，没有写入任何
/// 文件"). Each manifest entry records the SHA-256 of the bytes written.
/// Leftover temporary files of a killed run beside the targets and in the
/// backup folders are removed before the run writes its own there (also
/// when it then finds a changed target).
/// Other errors: "创建备份目录失败：...", "备份 <path> 失败：...",
/// "写备份清单失败：..." (client files untouched), and "写入 <path> 失败：..."
/// ending in "；已把之前改过的配置恢复原样" or "；回滚也失败了：...（备份在 DIR）".
core::Result<Result> Apply(const Env& env, const std::vector<FileChange>& changes, const std::string& version,
                           core::TimePoint now);

/// Writes the new bytes of a file change beside its target (stageFile).
/// Every file is staged while the backup is made, since writing a large
/// file takes longest; one that cannot be is written whole in its turn.
core::Result<StagedFile> stageChange(const Env& env, const FileChange& change);

/// Makes one change take effect: a staged file takes its target's place, a
/// file not staged is written with writeFileAtomic, a variable is set
/// through the store of `env` (an error when there is none).
core::Status writeChange(const Env& env, const FileChange& change, const StagedFile* staged);

/// The manifest's digest of a change: the SHA-256 of After in hexadecimal.
std::string afterDigest(const FileChange& change);

/// The steps of a run, given by tests to make a chosen one fail.
struct ApplySteps {
  /// Runs on a thread of its own, over the file changes in order.
  std::function<core::Result<StagedFile>(const Env&, const FileChange&)> stage = stageChange;
  /// Runs for each change in order once the manifest is written; `staged`
  /// is what stage gave, or null.
  std::function<core::Status(const Env&, const FileChange&, const StagedFile*)> write = writeChange;
  /// Runs on a thread of its own, over every change in order.
  std::function<std::string(const FileChange&)> digest = afterDigest;
};

/// Apply with its steps given by the caller.
core::Result<Result> applyWith(const Env& env, const std::vector<FileChange>& changes,
                               const std::string& version, core::TimePoint now, const ApplySteps& steps);

/// Compares every writing change's target with what planning saw.
core::Status checkUnchanged(const Env& env, const std::vector<FileChange>& changes);

}  // namespace apply
