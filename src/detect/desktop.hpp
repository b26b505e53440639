// The desktop applications: Claude Desktop, the Codex desktop app and
// Antigravity, found with every piece of evidence and the place it was found,
// and whether Claude Desktop or the Codex app runs right now (a running app
// may overwrite its configuration when it quits).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "detect/client_info.hpp"
#include "detect/env.hpp"

namespace detect {

/// Antigravity: its command-line program agy, else the desktop program, else
/// an uninstall entry. The desktop program's version is not read.
ClientInfo DetectAntigravity(const Env& e, const std::string& configDir);

/// Whether Claude Desktop runs: the claude.exe processes that are not Claude
/// Code (one whose path is unknown counts), with their descriptions.
std::pair<bool, std::vector<std::string>> DesktopRunning(const Env& e);
/// Whether the Codex desktop app runs, with the program paths of its processes.
std::pair<bool, std::vector<std::string>> CodexAppRunning(const Env& e);

/// The path lies inside a \WindowsApps\OpenAI.Codex_ folder (slashes and case do not matter).
bool IsCodexAppPath(const std::string& path);
/// The name begins with "openai.codex_" in any letter case.
bool isCodexPackageName(const std::string& name);

/// The "desktop" record: running processes, uninstall entries, packaged app
/// folders and registrations, start-menu shortcuts and the installer's
/// folder. `dirs` are the configuration folders, the main one first;
/// `claude` the claude.exe processes.
ClientInfo detectDesktop(const Env& e, const std::vector<std::string>& dirs,
                         const std::vector<Process>& claude);

/// Adds the Codex app's evidence to `codex` (package folders, package
/// registrations, running processes); gives the app's version (empty when
/// none was seen) and whether the app was found.
std::pair<std::string, bool> detectCodexApp(const Env& e, ClientInfo& codex,
                                            const std::vector<Process>& processes);

/// The first Claude*.lnk file in `dir`, else in one of its direct sub-folders
/// (name order, any case); empty when there is none.
std::string findClaudeLnk(const Env& e, const std::string& dir);
/// The greatest version of the installer's "app-VERSION" folders in `dir`, or empty.
std::string latestAppVersion(const Env& e, const std::string& dir);
/// Compares dot-separated versions part by part, a shorter part being lower;
/// with equal parts the version with fewer parts is lower (1.2 < 1.2.0).
bool versionLess(const std::string& a, const std::string& b);
/// The display names of the uninstall entries (user, machine, 32-bit machine)
/// that contain `search` (any case).
std::vector<std::string> findUninstall(const Registry& r, const std::string& search);
/// The version after "app-" or "_" in a path or package name (three or four
/// numbers), or empty.
std::string versionFrom(const std::string& s);
/// `s` contains `sub` in any letter case.
bool containsFold(const std::string& s, const std::string& sub);

}  // namespace detect
