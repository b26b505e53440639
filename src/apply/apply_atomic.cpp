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

}  // namespace

core::Status writeFileAtomic(const std::string& path, std::string_view bytes) {
  std::string dir = platform::ParentPath(path);
  if (!dir.empty()) {
    if (auto made = platform::MakeDirs(dir, 0700); !made) return made;
  }
  unsigned perms = 0600;
  if (auto present = platform::FilePerms(path)) perms = *present;

  std::string name = platform::BaseName(path);
  std::string tmp;
  core::Status created = core::Fail("no temporary file");
  // A taken name only means another writer chose the same number: draw again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = platform::JoinPath({dir, core::Sprintf(".%s.quelto-%llu.tmp", name.c_str(), randomNumber())});
    created = platform::WriteNewFile(tmp, bytes, 0600);
    if (created || created.error().Kind() != core::ErrorKind::AlreadyExists) break;
  }
  if (!created) return created;

  (void)platform::SetFilePerms(tmp, perms);
  if (auto renamed = platform::RenameReplace(tmp, path); !renamed) {
    // The temporary file may be read-only now; deleting it still works on
    // POSIX, and on Windows we clear the attribute first.
    (void)platform::SetFilePerms(tmp, 0600);
    (void)platform::RemoveFile(tmp);
    return renamed;
  }
  return {};
}

}  // namespace apply
