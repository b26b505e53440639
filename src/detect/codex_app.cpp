// The Codex desktop app: a packaged app whose package names begin with
// "OpenAI.Codex_", seen as package folders, package registrations and
// processes running from its WindowsApps folder.
#include "core/text.hpp"
#include "detect/cli_search.hpp"
#include "detect/desktop.hpp"
#include "detect/fs.hpp"
#include "detect/processes.hpp"
#include "platform/paths.hpp"

namespace detect {

namespace {

const char* const kPackagesKey =
    "Software\\Classes\\Local "
    "Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

}  // namespace

std::pair<std::string, bool> detectCodexApp(const Env& e, ClientInfo& codex,
                                            const std::vector<Process>& processes) {
  std::string appVersion;
  bool found = false;
  auto noteVersion = [&](const std::string& from) {
    if (appVersion.empty()) appVersion = versionFrom(from);
  };

  std::string packages = platform::JoinPath({localAppData(e), "Packages"});
  codex.Checked.push_back(packages + "\\OpenAI.Codex_*");
  for (const DirEntry& entry : listDir(e, packages)) {
    // A plain file with a matching name does not count. A folder hit proves the app but adds no
    // version, so the result can be found with an empty version.
    if (!entry.isDir || !isCodexPackageName(entry.name)) continue;
    codex.hit("", "Codex 桌面应用包目录 " + platform::JoinPath({packages, entry.name}));
    found = true;
  }

  // Without a registry this source leaves no trace in Checked either, so the record lists just the
  // places that were searched.
  if (e.Registry) {
    codex.Checked.push_back(std::string("HKCU\\") + kPackagesKey + "\\OpenAI.Codex_*");
    for (const std::string& name : e.Registry->SubKeys("HKCU", kPackagesKey)) {
      if (!isCodexPackageName(name)) continue;
      codex.hit("", "Codex 桌面应用包注册 " + name);
      found = true;
      noteVersion(name);
    }
  }

  codex.Checked.push_back("运行中的 \\WindowsApps\\OpenAI.Codex_* 进程");
  for (const Process& p : processes) {
    if (!IsCodexAppPath(p.Path)) continue;
    codex.Processes.push_back(p.Path);
    codex.hit("", "Codex 桌面应用正在运行 " + p.Path);
    found = true;
    noteVersion(p.Path);
  }
  return {appVersion, found};
}

std::pair<bool, std::vector<std::string>> CodexAppRunning(const Env& e) {
  std::vector<std::string> paths;
  for (const Process& p : allProcesses(e)) {
    if (IsCodexAppPath(p.Path)) paths.push_back(p.Path);
  }
  return {!paths.empty(), paths};
}

bool IsCodexAppPath(const std::string& path) {
  // Slashes are unified and case is folded before the search, so C:/Program
  // Files/WindowsApps/OpenAI.Codex_1 matches. The leading backslash demands a folder named exactly
  // WindowsApps, and the final underscore keeps out names such as OpenAI.CodexBeta_1.
  return core::ToLowerASCII(core::ReplaceAll(path, "/", "\\")).find("\\windowsapps\\openai.codex_") !=
         std::string::npos;
}

bool isCodexPackageName(const std::string& name) {
  return core::ToLowerASCII(name).starts_with("openai.codex_");
}

}  // namespace detect
