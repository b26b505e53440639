/*
 * Finds command-line clients by trying three stages in turn, each only when the one before gave
 * nothing: the PATH lookup, the Path values in the registry, then a fixed list of install places.
 * findCLI drives the stages and records its progress in the caller's ClientInfo, while the helpers
 * build the folders and file names it tests. Everything is asked through the Env passed in, whose
 * LookPath, Registry and RunVersion may be unset; what depends on them is then skipped. The
 * version comes after the search because it needs the path found there.
 */
#include "detect/cli_search.hpp"

#include "core/text.hpp"
#include "detect/fs.hpp"
#include "detect/version_text.hpp"
#include "platform/paths.hpp"

namespace detect {

namespace {

const char* const kUserEnvKey = "Environment";
const char* const kSystemEnvKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

std::string trimmed(std::string_view s) {
  return std::string(core::TrimSpace(s));
}

// Quotes are not paired: any run of either kind goes from both ends, and a text of nothing but
// quotes becomes empty.
std::string stripQuotes(std::string_view s) {
  auto quote = [](char c) { return c == '"' || c == '\''; };
  while (!s.empty() && quote(s.front())) s.remove_prefix(1);
  while (!s.empty() && quote(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The id doubles as the program name, so this fits only clients where the two agree. findCLI must
// run before version, which reads the Executable it recorded.
ClientInfo detectSimple(const Env& e, const char* id, const std::string& configDir) {
  ClientInfo c = NewClientInfo(id);
  c.ConfigDir = configDir;
  findCLI(e, c, id);
  c.Version = version(e, c.Executable);
  c.HasConfig = hasConfig(e, c.ConfigDir);
  return c;
}

}  // namespace

ClientInfo DetectGemini(const Env& e, const std::string& configDir) {
  return detectSimple(e, "gemini", configDir);
}
ClientInfo DetectPi(const Env& e, const std::string& configDir) {
  return detectSimple(e, "pi", configDir);
}

bool findCLI(const Env& e, ClientInfo& c, const std::string& name) {
  c.Checked.push_back("当前进程 PATH 里的 " + name);
  if (e.LookPath) {
    core::Result<std::string> found = e.LookPath(name);
    // A lookup can succeed with an empty path; that is no find, and the search goes on.
    if (found && !found->empty()) {
      c.hit(*found, "PATH 中找到 " + *found);
      return true;
    }
  }
  std::vector<std::string> names = exeNames(e, name);
  // Folder order outranks extension order: a .cmd in the first folder beats an .exe in the second.
  for (const std::string& dir : registryPathDirs(e)) {
    for (const std::string& file : names) {
      std::string path = platform::JoinPath({dir, file});
      if (isFile(e, path)) {
        c.hit(path, "注册表中的最新 PATH 里找到 " + path);
        return true;
      }
    }
  }
  // One line stands for the whole stage and is added only after it failed, so a registry hit
  // leaves no such entry.
  if (e.Registry) c.Checked.push_back("注册表 HKCU\\Environment 与系统环境变量里的 Path");
  for (const std::string& path : candidates(e, name)) {
    if (isFile(e, path)) {
      c.hit(path, "找到 " + path);
      return true;
    }
    c.Checked.push_back(path);
  }
  return false;
}

std::vector<std::string> exeNames(const Env& e, const std::string& name) {
  if (!e.Windows) return {name};
  std::vector<std::string> exts;
  std::string pathext = core::ToLowerASCII(e.env("PATHEXT"));
  if (pathext.empty()) {
    exts = {".com", ".exe", ".bat", ".cmd"};
  } else {
    for (const std::string& piece : core::Split(pathext, ";")) exts.push_back(trimmed(piece));
  }
  std::vector<std::string> out;
  for (const std::string& ext : exts) {
    // Skips the empty pieces of a PATHEXT like ".exe;;", which would otherwise add the bare name.
    if (!ext.empty()) out.push_back(name + ext);
  }
  return out;
}

std::vector<std::string> registryPathDirs(const Env& e) {
  std::vector<std::string> dirs;
  if (!e.Registry) return dirs;
  for (const auto& [hive, key] : {std::pair{"HKCU", kUserEnvKey}, std::pair{"HKLM", kSystemEnvKey}}) {
    std::string value = e.Registry->StringValue(hive, key, "Path");
    if (value.empty()) continue;
    for (const std::string& piece : core::Split(value, ";")) {
      // Trimming follows expansion, so blanks brought in by a variable's value go too. Duplicate
      // folders are kept.
      std::string dir = trimmed(expand(e, piece));
      if (!dir.empty()) dirs.push_back(std::move(dir));
    }
  }
  return dirs;
}

// Works in one pass from left to right; inserted values are not searched for further references.
std::string expand(const Env& e, const std::string& s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    size_t open = s.find('%', i);
    size_t close = open == std::string::npos ? std::string::npos : s.find('%', open + 1);
    if (close == std::string::npos) break;
    out.append(s, i, open - i);
    if (close == open + 1) {
      // "%%" holds no name: keep the first percent sign and look again from the second.
      out += '%';
      // In "%%APPDATA%" the first round writes "%" and moves to index 1, where %APPDATA% is then
      // read as a reference.
      i = open + 1;
      continue;
    }
    std::string name = s.substr(open + 1, close - open - 1);
    std::string value;
    if (core::EqualFoldASCII(name, "USERPROFILE") && e.env("USERPROFILE").empty()) {
      value = e.Home;
    } else {
      value = e.env(name);
    }
    if (value.empty()) {
      // The closing percent sign is used up with the rest, so it cannot open another reference.
      out.append(s, open, close - open + 1);
    } else {
      out += value;
    }
    i = close + 1;
  }
  // Copies what follows the last reference, including a lone percent sign as in "100%".
  out.append(s, i, std::string::npos);
  return out;
}

std::string npmPrefix(const Env& e) {
  std::string text;
  if (!readFile(e, platform::JoinPath({e.Home, ".npmrc"}), text)) return {};
  for (const std::string& raw : core::Split(text, "\n")) {
    std::string line = trimmed(raw);
    size_t eq = line.find('=');
    // The whole key must match, so "prefixes=" does not count. The first matching line decides,
    // even if its value is empty.
    if (eq == std::string::npos || core::TrimSpace(std::string_view(line).substr(0, eq)) != "prefix")
      continue;
    return expand(e, stripQuotes(core::TrimSpace(std::string_view(line).substr(eq + 1))));
  }
  return {};
}

std::vector<std::string> candidates(const Env& e, const std::string& name) {
  std::vector<std::string> out;
  std::string prefix = npmPrefix(e);
  if (!e.Windows) {
    if (!prefix.empty()) out.push_back(platform::JoinPath({prefix, "bin", name}));
    out.push_back(platform::JoinPath({e.Home, ".local", "bin", name}));
    out.push_back("/opt/homebrew/bin/" + name);
    out.push_back("/usr/local/bin/" + name);
    if (name == "claude") out.push_back(platform::JoinPath({e.Home, ".claude", "local", "claude"}));
    return out;
  }
  // On Windows npm installs command shims ending in .cmd, so the npm places use that name and the
  // others mostly .exe.
  const std::string cmd = name + ".cmd", exe = name + ".exe";
  const std::string local = localAppData(e);
  out.push_back(platform::JoinPath({appData(e), "npm", cmd}));
  if (!prefix.empty()) {
    out.push_back(platform::JoinPath({prefix, cmd}));
    out.push_back(platform::JoinPath({prefix, "bin", cmd}));
  }
  if (name == "codex")
    out.push_back(platform::JoinPath({local, "Programs", "OpenAI", "Codex", "bin", "codex.exe"}));
  out.push_back(platform::JoinPath({e.Home, ".local", "bin", exe}));
  out.push_back(platform::JoinPath({local, "Programs", name, exe}));
  out.push_back(platform::JoinPath({local, "Programs", name, "bin", exe}));
  if (name == "claude") {
    for (const char* file : {"claude.exe", "claude.cmd", "claude"}) {
      out.push_back(platform::JoinPath({e.Home, ".claude", "local", file}));
    }
  }
  return out;
}

std::string appData(const Env& e) {
  std::string v = e.env("APPDATA");
  return v.empty() ? platform::JoinPath({e.Home, "AppData", "Roaming"}) : v;
}

std::string localAppData(const Env& e) {
  std::string v = e.env("LOCALAPPDATA");
  return v.empty() ? platform::JoinPath({e.Home, "AppData", "Local"}) : v;
}

std::string version(const Env& e, const std::string& path) {
  if (!e.RunVersion || path.empty()) return {};
  core::Result<std::string> out = e.RunVersion(path);
  if (!out) return {};
  return findVersionText(*out);
}

// Has no check of its own for an empty configDir; it relies on pathExists to answer false.
bool hasConfig(const Env& e, const std::string& configDir) {
  return pathExists(e, configDir);
}

}  // namespace detect
