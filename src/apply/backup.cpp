/*
 * Names, creates, orders and discards the backup folders of runs, one folder per run below the
 * backup root. newBackupDir claims a folder named by local time, backupFileName numbers the copies
 * in it, and discardBackupDir takes both away again. LatestBackup works from the other end: it
 * reads the manifest.json of the folders and keeps the newest run not yet restored, in the order
 * set by backupIsOlder.
 */
#include "apply/backup.hpp"

#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

// A folder name cut into its time stamp and the number of its "-N" suffix
// (0 without one), so that "-10" comes after "-9".
struct FolderName {
  std::string stamp;
  long suffix = 0;
};

// Accepts a stamp, a dash and one to eight digits (17 to 24 characters), so the number fits even a
// 32-bit long. "20250301-140509-10" gives 10; other names stay whole with suffix 0.
FolderName splitFolderName(const std::string& name) {
  // "20250301-140509" is 15 characters; a suffix starts with the dash after it.
  if (name.size() < 17 || name[15] != '-' || name.size() > 24) return FolderName{name, 0};
  long n = 0;
  for (size_t i = 16; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return FolderName{name, 0};
    n = n * 10 + (name[i] - '0');
  }
  return FolderName{name.substr(0, 15), n};
}

// The moment of a run: its manifest's time; without one, the folder name read
// as local time; without that, before everything else.
core::TimePoint runMoment(const std::string& name, const Manifest& m) {
  if (m.CreatedAt != core::TimePoint{}) return m.CreatedAt;
  int v[6];
  // Reading stops after the 15 characters of the stamp, so "-9" and "-10" give the same moment and
  // are told apart later by their suffix.
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  size_t at = 0;
  for (int k = 0; k < 6; ++k) {
    if (k == 3) {
      if (at >= name.size() || name[at] != '-') return core::TimePoint::min();
      ++at;
    }
    v[k] = 0;
    for (int i = 0; i < widths[k]; ++i, ++at) {
      if (at >= name.size() || name[at] < '0' || name[at] > '9') return core::TimePoint::min();
      v[k] = v[k] * 10 + (name[at] - '0');
    }
  }
  auto t = core::FromLocalTime(core::LocalTime{v[0], v[1], v[2], v[3], v[4], v[5], 0});
  return t ? *t : core::TimePoint::min();
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const Backup& backup) {
  j = nlohmann::ordered_json::object();
  j["dir"] = backup.Dir;
  j["manifest"] = backup.Manifest;
  if (backup.KeptEdits.empty()) return;
  j["kept_edits"] = nlohmann::ordered_json::array();
  for (const KeptEdit& k : backup.KeptEdits) {
    // Each inner list is a pair that starts with a string, so the library builds an object from
    // them.
    j["kept_edits"].push_back({{"path", k.Path}, {"saved_as", k.SavedAs}});
  }
}

std::string KeptEditText(const KeptEdit& kept) {
  return kept.Path + " 在写入后又被改动过，改动后的内容已另存为 " + kept.SavedAs;
}

core::Result<std::optional<Backup>> LatestBackup(const Env& env) {
  const std::string root = env.BackupRoot();
  auto listed = platform::ListFolders(root);
  if (!listed) {
    // A missing root means that no run has made a backup yet, which is not an error.
    if (listed.error().Kind() == core::ErrorKind::NotFound) return std::optional<Backup>();
    return core::Fail(listed.error());
  }
  std::optional<Backup> newest;
  std::string newestName;
  for (const std::string& name : *listed) {
    const std::string dir = platform::JoinPath({root, name});
    auto text = platform::ReadFile(platform::JoinPath({dir, "manifest.json"}));
    // A run that stopped before its manifest is passed over and does not fail the search.
    if (!text) continue;
    auto manifest = ParseManifest(*text);
    if (!manifest || manifest->Restored) continue;
    if (newest && !backupIsOlder(newestName, newest->Manifest, name, *manifest)) continue;
    newest = Backup{dir, std::move(*manifest), {}};
    newestName = name;
  }
  return newest;
}

// A strict order: equal runs give false. The manifest's time leads because local folder names
// repeat when clocks are set back.
bool backupIsOlder(const std::string& nameA, const Manifest& a, const std::string& nameB, const Manifest& b) {
  const core::TimePoint ta = runMoment(nameA, a), tb = runMoment(nameB, b);
  if (ta != tb) return ta < tb;
  const FolderName fa = splitFolderName(nameA), fb = splitFolderName(nameB);
  if (fa.stamp != fb.stamp) return fa.stamp < fb.stamp;
  if (fa.suffix != fb.suffix) return fa.suffix < fb.suffix;
  return nameA < nameB;
}

std::string backupDirName(const core::LocalTime& t) {
  return core::Sprintf("%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

core::Result<std::string> newBackupDir(const platform::FileWrites& fs, const std::string& root,
                                       core::TimePoint now) {
  if (auto made = fs.MakeDirs(root, 0700); !made) return core::Fail(made.error());
  const std::string base = backupDirName(core::ToLocalTime(now));
  for (int i = 0; i < 100; ++i) {
    const std::string name = i == 0 ? base : core::Sprintf("%s-%d", base.c_str(), i);
    const std::string dir = platform::JoinPath({root, name});
    // Making the folder is itself the test for a free name, so two runs at once cannot both take
    // it.
    auto made = fs.MakeDir(dir, 0700);
    if (made) return dir;
    if (made.error().Kind() != core::ErrorKind::AlreadyExists) return core::Fail(made.error());
  }
  return core::Fail("备份目录重名过多");
}

std::vector<std::string> backupManifestPaths(const Env& env) {
  const std::string root = env.BackupRoot();
  std::vector<std::string> paths;
  for (const std::string& name : platform::ListFolders(root).value_or(std::vector<std::string>{})) {
    paths.push_back(platform::JoinPath({root, name, "manifest.json"}));
  }
  return paths;
}

// To be called before the folders are made. If only /h exists, /h/a/b gives /h/a, then /h/a/b; an
// error other than not found ends the walk.
std::vector<std::string> missingFolders(const std::string& path) {
  std::vector<std::string> missing;
  for (std::string at = path; !at.empty();) {
    auto there = platform::FilePerms(at);
    if (there || there.error().Kind() != core::ErrorKind::NotFound) break;
    missing.push_back(at);
    std::string up = platform::ParentPath(at);
    if (up == at) break;
    at = up;
  }
  return {missing.rbegin(), missing.rend()};
}

void discardBackupDir(const platform::FileWrites& fs, const std::string& dir,
                      const std::vector<std::string>& files, const std::vector<std::string>& created) {
  // Files go first, since a folder must be empty to be removed. The created folders are listed
  // outermost first, so they are walked backwards.
  for (const std::string& f : files) (void)fs.RemoveFile(f);
  (void)fs.RemoveEmptyFolder(dir);
  for (auto at = created.rbegin(); at != created.rend(); ++at) (void)fs.RemoveEmptyFolder(*at);
}

// The number keeps copies of equally named files apart, such as 02-settings.json and
// 03-settings.json.
std::string backupFileName(int position, const FileChange& change) {
  std::string name = change.Kind == ChangeKind::Env && !change.EnvName.empty()
                         ? change.EnvName + ".env"
                         : platform::BaseName(change.Path);
  return core::Sprintf("%02d-%s", position, name.c_str());
}

}  // namespace apply
