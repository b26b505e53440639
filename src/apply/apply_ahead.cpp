/*
 * Runs the digests and the staging as background tasks while the caller goes on, each joined
 * through a future. The staging task fills files_ without a lock, so at() and the destructor wait
 * for it before they touch a slot.
 */
#include "apply/apply_ahead.hpp"

#include <exception>
#include <system_error>

namespace apply {

std::future<Digests> startDigests(const std::vector<FileChange>& changes,
                                  const std::function<std::string(const FileChange&)>& digest) {
  auto all = [&changes, &digest]() -> Digests {
    try {
      std::vector<std::string> out;
      for (const FileChange& c : changes) out.push_back(digest(c));
      return out;
    } catch (const std::exception& e) {
      return core::Fail(std::string("计算写入内容的 SHA-256 失败：") + e.what());
    }
  };
  try {
    return std::async(std::launch::async, all);
  } catch (const std::system_error&) {
    // Deferred work runs inside the caller's get(), so a thread shortage costs time but not the
    // digests.
    return std::async(std::launch::deferred, all);
  }
}

StagedWrites::StagedWrites(const platform::FileWrites& fs, const std::vector<FileChange>& changes,
                           const StageFn& stage)
    : fs_(fs), files_(changes.size()) {
  auto all = [this, &changes, &stage] {
    for (size_t k = 0; k < changes.size(); ++k) {
      if (changes[k].Kind != ChangeKind::File) continue;
      try {
        // A failed stage leaves slot k empty, and at(k) then gives null.
        if (auto staged = stage(changes[k])) files_[k] = std::move(*staged);
      } catch (const std::exception&) {
        // Written in its turn instead.
      }
    }
  };
  try {
    done_ = std::async(std::launch::async, all);
  } catch (const std::system_error&) {
    // No thread to spare: every change is written in its turn.
  }
}

StagedWrites::~StagedWrites() {
  wait();
  for (const std::optional<StagedFile>& f : files_) {
    if (f) discardFile(fs_, *f);
  }
}

const StagedFile* StagedWrites::at(size_t k) {
  wait();
  return files_[k] ? &*files_[k] : nullptr;
}

void StagedWrites::wait() {
  // get() leaves the future invalid, so later calls pass straight through, as they do when no
  // thread was started.
  if (done_.valid()) done_.get();
}

}  // namespace apply
