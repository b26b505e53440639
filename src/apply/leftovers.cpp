#include "apply/leftovers.hpp"

#include <set>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

bool IsLeftoverTempName(std::string_view name) {
  constexpr std::string_view kMiddle = ".quelto-", kEnd = ".tmp";
  if (name.size() < 1 + 1 + kMiddle.size() + 1 + kEnd.size() || name[0] != '.' || !name.ends_with(kEnd))
    return false;
  name.remove_suffix(kEnd.size());
  const size_t digitsAt = name.find_last_not_of("0123456789") + 1;
  if (digitsAt == name.size()) return false;
  name = name.substr(0, digitsAt);
  return name.ends_with(kMiddle) && name.size() > 1 + kMiddle.size();
}

std::vector<std::string> leftoverTempsIn(const platform::FileSystem& files, const std::string& dir) {
  std::vector<std::string> found;
  for (const platform::DirEntry& entry : files.List(dir)) {
    // Plain files only: a link that happens to carry such a name is not ours.
    if (entry.isFile && IsLeftoverTempName(entry.name))
      found.push_back(platform::JoinPath({dir, entry.name}));
  }
  return found;
}

void removeLeftoverTemps(const platform::FileWrites& fs, const std::vector<std::string>& paths) {
  std::set<std::string> folders;
  for (const std::string& path : paths) {
    folders.insert(platform::ParentPath(path));
    // Writes go through a link to its target, so their leftovers lie there,
    // in the folder writeFileAtomic names for it.
    auto target = platform::FinalTarget(path);
    if (target && *target != path) folders.insert(platform::CleanPath(platform::ParentPath(*target)));
  }
  const auto files = platform::SystemFileSystem();
  for (const std::string& dir : folders) {
    if (dir.empty()) continue;
    for (const std::string& path : leftoverTempsIn(*files, dir)) {
      if (fs.RemoveFile(path)) continue;
      // A temporary file may have been made read-only like its target; on
      // Windows that attribute refuses the delete. Its mode is changed only
      // then: a file named like a leftover may be another writer's that is
      // renamed into place at this moment, and would take the mode along.
      auto readOnly = platform::IsReadOnly(path);
      if (!readOnly || !*readOnly) continue;
      (void)fs.SetFilePerms(path, 0600);
      (void)fs.RemoveFile(path);
    }
  }
}

}  // namespace apply
