#include "apply/leftovers.hpp"

#include <filesystem>
#include <set>
#include <system_error>

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace fs = std::filesystem;

namespace {

void removeIn(const std::string& dir) {
  std::error_code ec;
  fs::directory_iterator it(platform::PathFromUtf8(dir), ec);
  std::vector<std::string> found;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeEc;
    // symlink_status: a link that happens to carry such a name is not ours.
    if (!fs::is_regular_file(it->symlink_status(typeEc))) continue;
    const std::string name = platform::PathToUtf8(it->path().filename());
    if (IsLeftoverTempName(name)) found.push_back(platform::JoinPath({dir, name}));
  }
  for (const std::string& path : found) {
    // A temporary file may have been made read-only like its target; on
    // Windows that attribute would refuse the delete.
    (void)platform::SetFilePerms(path, 0600);
    (void)platform::RemoveFile(path);
  }
}

}  // namespace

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

void removeLeftoverTemps(const std::vector<std::string>& paths) {
  std::set<std::string> folders;
  for (const std::string& path : paths) {
    folders.insert(platform::ParentPath(path));
    std::error_code ec;
    const fs::path native = platform::PathFromUtf8(path);
    if (fs::is_symlink(fs::symlink_status(native, ec))) {
      // Writes go through a link to its target, so their leftovers lie there.
      const fs::path target = fs::weakly_canonical(native, ec);
      if (!ec) folders.insert(platform::PathToUtf8(target.parent_path()));
    }
  }
  for (const std::string& dir : folders) {
    if (!dir.empty()) removeIn(dir);
  }
}

}  // namespace apply
