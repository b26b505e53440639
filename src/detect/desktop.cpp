// Claude Desktop: found through its running processes, uninstall entries,
// packaged-app folders and registrations, start-menu shortcuts and the
// installer's folder; plus the version helpers the desktop searches share.
#include "detect/desktop.hpp"

#include "core/text.hpp"
#include "detect/cli_search.hpp"
#include "detect/fs.hpp"
#include "detect/processes.hpp"
#include "detect/version_text.hpp"
#include "platform/paths.hpp"

namespace detect {

namespace {

// 64-bit Windows keeps the entries of 32-bit programs under WOW6432Node. findUninstall picks these
// keys by index, so their order matters.
const char* const kUninstallKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
};
const char* const kPackagesKey =
    "Software\\Classes\\Local "
    "Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

// Matches by beginning and ending, so "Claude (2).lnk" counts too, while a folder with such a name
// does not.
bool isClaudeLnk(const DirEntry& entry) {
  std::string lower = core::ToLowerASCII(entry.name);
  return !entry.isDir && lower.starts_with("claude") && lower.ends_with(".lnk");
}

// The first version found wins.
void setVersion(ClientInfo& c, const std::string& v) {
  if (c.Version.empty()) c.Version = v;
}

void addProcesses(const std::vector<Process>& claude, ClientInfo& c) {
  c.Checked.push_back("正在运行的 claude.exe 进程");
  for (const Process& p : claude) {
    // Claude Code's processes appear in the same list and would otherwise make the desktop app
    // look installed.
    if (IsClaudeCodePath(p.Path)) continue;
    std::string shown = describeProcess(p);
    c.Processes.push_back(shown);
    c.hit(p.Path, "正在运行 " + shown);
    // versionFrom gives an empty text when the path holds no version; setVersion then leaves the
    // field open for a later source.
    setVersion(c, versionFrom(p.Path));
  }
}

void addUninstallEntries(const Env& e, const Registry& r, ClientInfo& c) {
  for (const char* hive : {"HKCU", "HKLM"}) {
    for (const char* key : kUninstallKeys) {
      std::string where = std::string(hive) + "\\" + key;
      c.Checked.push_back(where);
      for (const std::string& sub : r.SubKeys(hive, key)) {
        std::string entry = std::string(key) + "\\" + sub;
        std::string name = r.StringValue(hive, entry, "DisplayName");
        // Both values must match, so another publisher's program with "Claude" in its name is not
        // taken for the desktop app.
        if (!containsFold(name, "claude") ||
            !containsFold(r.StringValue(hive, entry, "Publisher"), "anthropic")) {
          continue;
        }
        // Stays empty unless claude.exe exists in the install location. The entry still counts as
        // evidence, and Executable remains free for a later find.
        std::string program;
        std::string location = r.StringValue(hive, entry, "InstallLocation");
        if (!location.empty() && isFile(e, platform::JoinPath({location, "claude.exe"}))) {
          program = platform::JoinPath({location, "claude.exe"});
        }
        c.hit(program, "卸载注册表 " + where + "\\" + sub + "（" + name + "）");
        setVersion(c, r.StringValue(hive, entry, "DisplayVersion"));
      }
    }
  }
}

void addPackages(const Env& e, ClientInfo& c) {
  std::string packages = platform::JoinPath({localAppData(e), "Packages"});
  c.Checked.push_back(packages + "\\*Claude*");
  for (const DirEntry& entry : listDir(e, packages)) {
    if (entry.isDir && containsFold(entry.name, "claude"))
      c.hit("", "MSIX 包目录 " + platform::JoinPath({packages, entry.name}));
  }
  // Without a registry just the package folders are searched. These give evidence but no version,
  // which comes from the registrations below.
  if (!e.Registry) return;
  c.Checked.push_back(std::string("HKCU\\") + kPackagesKey);
  for (const std::string& name : e.Registry->SubKeys("HKCU", kPackagesKey)) {
    if (!containsFold(name, "claude")) continue;
    c.hit("", "MSIX 包注册 " + name);
    setVersion(c, versionFrom(name));
  }
}

// Looks in the user's own start menu and, when ProgramData is set, in the one shared by all users.
void addShortcuts(const Env& e, ClientInfo& c) {
  std::vector<std::string> menus = {
      platform::JoinPath({appData(e), "Microsoft", "Windows", "Start Menu", "Programs"})};
  std::string programData = e.env("ProgramData");
  if (!programData.empty())
    menus.push_back(platform::JoinPath({programData, "Microsoft", "Windows", "Start Menu", "Programs"}));
  for (const std::string& menu : menus) {
    c.Checked.push_back(menu + "\\Claude*.lnk");
    std::string lnk = findClaudeLnk(e, menu);
    // The path passed is empty because a shortcut is not the program; it must not end up in
    // Executable.
    if (!lnk.empty()) c.hit("", "开始菜单快捷方式 " + lnk);
  }
}

void addInstallerFolder(const Env& e, ClientInfo& c) {
  std::string dir = platform::JoinPath({localAppData(e), "AnthropicClaude"});
  c.Checked.push_back(dir);
  std::string program = platform::JoinPath({dir, "claude.exe"});
  // Either file is enough to accept the folder. The version is then read from its "app-"
  // subfolders.
  if (isFile(e, program) || isFile(e, platform::JoinPath({dir, "Update.exe"}))) {
    c.hit(program, "找到 " + dir);
    setVersion(c, latestAppVersion(e, dir));
  }
}

}  // namespace

// The order of the searches is also a ranking: the first one to supply a version or a program path
// fixes that field, so running processes outrank uninstall entries, and the installer's folder
// comes last.
ClientInfo detectDesktop(const Env& e, const std::vector<std::string>& dirs,
                         const std::vector<Process>& claude) {
  ClientInfo c = NewClientInfo("desktop");
  if (!dirs.empty()) c.ConfigDir = dirs.front();
  addProcesses(claude, c);
  if (e.Registry) addUninstallEntries(e, *e.Registry, c);
  addPackages(e, c);
  addShortcuts(e, c);
  addInstallerFolder(e, c);
  // One folder with a configuration is enough, even if it is not the first one, which ConfigDir
  // names.
  for (const std::string& dir : dirs) {
    if (hasConfig(e, dir)) c.HasConfig = true;
  }
  return c;
}

std::pair<bool, std::vector<std::string>> DesktopRunning(const Env& e) {
  std::vector<std::string> shown;
  for (const Process& p : claudeProcesses(e)) {
    // Same filter as in addProcesses, so a session of Claude Code alone does not count as the
    // desktop app running.
    if (!IsClaudeCodePath(p.Path)) shown.push_back(describeProcess(p));
  }
  return {!shown.empty(), shown};
}

// Shortcuts directly in the folder win over those in subfolders, hence two loops over one listing.
// The search goes one level down and no deeper; an empty result means none was found.
std::string findClaudeLnk(const Env& e, const std::string& dir) {
  std::vector<DirEntry> entries = listDir(e, dir);
  for (const DirEntry& entry : entries) {
    if (isClaudeLnk(entry)) return platform::JoinPath({dir, entry.name});
  }
  for (const DirEntry& sub : entries) {
    if (!sub.isDir) continue;
    std::string subDir = platform::JoinPath({dir, sub.name});
    for (const DirEntry& entry : listDir(e, subDir)) {
      if (isClaudeLnk(entry)) return platform::JoinPath({subDir, entry.name});
    }
  }
  return {};
}

std::string latestAppVersion(const Env& e, const std::string& dir) {
  std::string best;
  for (const DirEntry& entry : listDir(e, dir)) {
    if (!entry.isDir || !entry.name.starts_with("app-")) continue;
    std::string candidate = entry.name.substr(4);
    // Skips names such as "app-old", which would otherwise take part in the comparison as a
    // version.
    if (findVersionText(candidate).empty()) continue;
    if (best.empty() || versionLess(best, candidate)) best = candidate;
  }
  return best;
}

// Compares part by part without converting to numbers, so long parts cannot overflow. A shorter
// part is the smaller one: 1.9.0 is below 1.10.0 because "9" has one digit and "10" two. This
// relies on parts without leading zeros. If all shared parts are equal, the longer version is
// greater: 1.2 is below 1.2.0.
bool versionLess(const std::string& a, const std::string& b) {
  std::vector<std::string> pa = core::Split(a, "."), pb = core::Split(b, ".");
  for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
    if (pa[i] == pb[i]) continue;
    if (pa[i].size() != pb[i].size()) return pa[i].size() < pb[i].size();
    return pa[i] < pb[i];
  }
  return pa.size() < pb.size();
}

// Returns the display names in their original case, in search order and with repeats. An empty
// search text matches every entry.
std::vector<std::string> findUninstall(const Registry& r, const std::string& search) {
  const std::string needle = core::ToLowerASCII(search);
  std::vector<std::string> names;
  for (const auto& [hive, key] : {std::pair{"HKCU", kUninstallKeys[0]}, std::pair{"HKLM", kUninstallKeys[0]},
                                  std::pair{"HKLM", kUninstallKeys[1]}}) {
    for (const std::string& sub : r.SubKeys(hive, key)) {
      std::string name = r.StringValue(hive, std::string(key) + "\\" + sub, "DisplayName");
      if (core::ToLowerASCII(name).find(needle) != std::string::npos) names.push_back(name);
    }
  }
  return names;
}

std::string versionFrom(const std::string& s) {
  // "app-" (any case) or "_", then three or four dot-separated numbers.
  for (size_t i = 0; i < s.size(); ++i) {
    size_t start;
    if (s[i] == '_') {
      start = i + 1;
    } else if (core::EqualFoldASCII(std::string_view(s).substr(i, 4), "app-")) {
      start = i + 4;
    } else {
      continue;
    }
    TripleAt t = tripleAt(s, start);
    // A mark without a version behind it does not end the search, so an earlier "_" in a name does
    // no harm.
    if (!t.found()) continue;
    size_t end = t.ends[2];
    if (end + 1 < s.size() && s[end] == '.' && s[end + 1] >= '0' && s[end + 1] <= '9') {
      ++end;
      while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    }
    return s.substr(start, end - start);
  }
  return {};
}

bool containsFold(const std::string& s, const std::string& sub) {
  return core::ContainsFoldASCII(s, sub);
}

}  // namespace detect
