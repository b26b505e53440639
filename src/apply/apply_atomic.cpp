#include "apply/apply_atomic.hpp"

#include <random>

#include "core/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

unsigned long long randomNumber() {
  thread_local std::mt19937_64 gen{std::random_device{}()};
  return gen() % 10000000000ULL;
}

core::Status refuseReadOnly(const std::string& target) {
  auto readOnly = platform::IsReadOnly(target);
  if (readOnly && *readOnly) return core::Fail(readOnlyError());
  return {};
}

// The first folder on the way up from `dir` that is a link to nothing: its
// name explains a failed mkdir better than "File exists" does.
core::Status explainDanglingFolder(const std::string& dir, core::Status made) {
  for (std::string at = dir; !at.empty();) {
    auto final = platform::FinalTarget(at);
    if (final && *final != at && !platform::FilePerms(*final)) {
      return core::Fail(at + " 是指向 " + platform::CleanPath(*final) + " 的链接，链接目标不存在");
    }
    std::string up = platform::ParentPath(at);
    if (up == at) break;
    at = up;
  }
  return made;
}

}  // namespace

core::Error readOnlyError() {
  return core::Error("文件是只读的，不能改动（去掉只读属性后重新运行）");
}

namespace {

// Everything of writeFileAtomic but the rename; folders are made only when
// `makeFolders`.
core::Result<StagedFile> stage(const platform::FileWrites& fs, const std::string& path,
                               std::span<const std::string_view> pieces, bool makeFolders) {
  auto final = platform::FinalTarget(path);
  if (!final) return core::Fail(final.error());
  StagedFile out{path, *final, ""};
  const std::string& target = out.target;
  const bool throughLink = target != path;
  std::string dir = platform::ParentPath(target);
  // Folders are made for a plain path only (a new ".codex"); the far end of
  // a link is the user's own arrangement.
  if (makeFolders && !throughLink && !dir.empty()) {
    if (auto made = fs.MakeDirs(dir, 0700); !made) {
      return core::Fail(explainDanglingFolder(dir, made).error());
    }
  }
  unsigned perms = 0600;
  auto present = platform::FilePerms(target);
  if (present) {
    perms = *present;
    if (auto writable = refuseReadOnly(target); !writable) return core::Fail(writable.error());
  }

  std::string name = platform::BaseName(target);
  std::string& tmp = out.temp;
  // A replacing file keeps what Windows keeps with a file (its access list
  // and attributes); a new one is owner-only, as it may hold the key.
  const std::string like = present ? target : std::string();
  core::Status created = core::Fail("no temporary file");
  // A taken name only means another writer chose the same number: draw again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = platform::JoinPath({dir, core::Sprintf(".%s.quelto-%llu.tmp", name.c_str(), randomNumber())});
    created = fs.WriteNewFile(tmp, pieces, 0600, like);
    if (created || created.error().Kind() != core::ErrorKind::AlreadyExists) break;
  }
  if (!created) {
    if (throughLink && created.error().Kind() == core::ErrorKind::NotFound) {
      return core::Fail(path + " 是指向 " + platform::CleanPath(target) +
                        " 的链接，链接目标所在的文件夹不存在");
    }
    return core::Fail(created.error());
  }

  if (present) {
    if (auto owned = fs.CopyOwner(target, tmp); !owned) {
      (void)fs.RemoveFile(tmp);
      return core::Fail(owned.error());
    }
  }
  (void)fs.SetFilePerms(tmp, perms);
  return out;
}

}  // namespace

core::Status writeFileAtomic(const platform::FileWrites& fs, const std::string& path,
                             std::span<const std::string_view> pieces) {
  auto staged = stage(fs, path, pieces, true);
  if (!staged) return core::Fail(staged.error());
  return commitFile(fs, *staged);
}

core::Result<StagedFile> stageFile(const platform::FileWrites& fs, const std::string& path,
                                   std::span<const std::string_view> pieces) {
  return stage(fs, path, pieces, false);
}

core::Status commitFile(const platform::FileWrites& fs, const StagedFile& staged) {
  if (auto renamed = fs.RenameReplace(staged.temp, staged.target); !renamed) {
    discardFile(fs, staged);
    return renamed;
  }
  return {};
}

void discardFile(const platform::FileWrites& fs, const StagedFile& staged) {
  // The temporary file may be read-only now; deleting it still works on
  // POSIX, and on Windows we clear the attribute first.
  (void)fs.SetFilePerms(staged.temp, 0600);
  (void)fs.RemoveFile(staged.temp);
}

core::Status removeFile(const platform::FileWrites& fs, const std::string& path) {
  auto final = platform::FinalTarget(path);
  if (!final) return core::Fail(final.error());
  if (auto writable = refuseReadOnly(*final); !writable) return writable;
  return fs.RemoveFile(*final);
}

}  // namespace apply
