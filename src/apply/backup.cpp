#include "apply/backup.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

void to_json(nlohmann::ordered_json& j, const Backup& backup) {
  j = nlohmann::ordered_json::object();
  j["dir"] = backup.Dir;
  j["manifest"] = backup.Manifest;
}

core::Result<std::optional<Backup>> LatestBackup(const Env& env) {
  const std::string root = env.BackupRoot();
  auto listed = platform::ListFolders(root);
  if (!listed) {
    if (listed.error().Kind() == core::ErrorKind::NotFound) return std::optional<Backup>();
    return core::Fail(listed.error());
  }
  std::vector<std::string> names = std::move(*listed);
  // Folder names start with the date and time of the run, so byte order is
  // time order; suffixes of runs within one second compare as text too.
  std::sort(names.begin(), names.end());
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string dir = platform::JoinPath({root, *it});
    auto text = platform::ReadFile(platform::JoinPath({dir, "manifest.json"}));
    if (!text) continue;
    auto manifest = ParseManifest(*text);
    if (!manifest || manifest->Restored) continue;
    return std::optional<Backup>(Backup{dir, std::move(*manifest)});
  }
  return std::optional<Backup>();
}

std::string backupDirName(const LocalTime& t) {
  return core::Sprintf("%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

core::Result<std::string> newBackupDir(const std::string& root, TimePoint now) {
  if (auto made = platform::MakeDirs(root, 0700); !made) return core::Fail(made.error());
  const std::string base = backupDirName(ToLocalTime(now));
  for (int i = 0; i < 100; ++i) {
    const std::string name = i == 0 ? base : core::Sprintf("%s-%d", base.c_str(), i);
    const std::string dir = platform::JoinPath({root, name});
    auto made = platform::MakeDir(dir, 0700);
    if (made) return dir;
    if (made.error().Kind() != core::ErrorKind::AlreadyExists) return core::Fail(made.error());
  }
  return core::Fail("备份目录重名过多");
}

std::string backupFileName(int position, const FileChange& change) {
  std::string name = change.Kind == ChangeKind::Env && !change.EnvName.empty()
                         ? change.EnvName + ".env"
                         : platform::BaseName(change.Path);
  return core::Sprintf("%02d-%s", position, name.c_str());
}

}  // namespace apply
