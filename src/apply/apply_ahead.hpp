// What a run does ahead of its writes, on threads of their own while it
// checks and backs up the targets: the digests for the manifest, and the
// new bytes of every file written beside its target. For a 100 MB file
// each takes longer than the check and the backup together.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "apply/apply_atomic.hpp"
#include "apply/file_change.hpp"
#include "core/error.hpp"

namespace apply {

using Digests = core::Result<std::vector<std::string>>;

/// Starts computing `digest` of each change in order. Without a thread to
/// spare they are computed when asked for. A digest that throws becomes
/// "计算写入内容的 SHA-256 失败：<what>". `changes` and `digest` must outlive
/// the future, whose destructor waits.
std::future<Digests> startDigests(const std::vector<FileChange>& changes,
                                  const std::function<std::string(const FileChange&)>& digest);

/// The file changes staged by `stage`, in order, on a thread of its own.
/// Staging only saves time: a change it fails for (or every change, without
/// a thread to spare) is written whole in its turn, where its error then
/// shows. Whatever is not marked done is removed when this goes.
class StagedWrites {
 public:
  using StageFn = std::function<core::Result<StagedFile>(const FileChange&)>;

  /// `changes` and `stage` must outlive this.
  /// Whatever is left over is removed through `fs`.
  StagedWrites(const platform::FileWrites& fs, const std::vector<FileChange>& changes, const StageFn& stage);
  StagedWrites(const StagedWrites&) = delete;
  StagedWrites& operator=(const StagedWrites&) = delete;
  ~StagedWrites();

  /// Waits for the staging to finish; the staged write of change `k`, or
  /// null.
  const StagedFile* at(size_t k);
  /// The staged write of change `k` took its target's place.
  void done(size_t k) { files_[k].reset(); }

 private:
  void wait();

  const platform::FileWrites& fs_;
  std::vector<std::optional<StagedFile>> files_;
  std::future<void> done_;
};

}  // namespace apply
