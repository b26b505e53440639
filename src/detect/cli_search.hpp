// The search for command-line clients and the reading of their versions.
//
// A program is looked for on the process PATH, then in the newest PATH the
// registry holds (a client installed after this program started, for
// example by npm), then in the fixed places installers use. Each place looked
// at is listed in ClientInfo::Checked, each find in ClientInfo::Evidence.
#pragma once

#include <string>
#include <vector>

#include "detect/client_info.hpp"
#include "detect/env.hpp"

namespace detect {

/// Gemini CLI ("gemini") and pi ("pi"): the program, its version and
/// whether `configDir` exists.
ClientInfo DetectGemini(const Env& e, const std::string& configDir);
ClientInfo DetectPi(const Env& e, const std::string& configDir);

/// Looks for program `name` and records the first find in `c`; true when found.
bool findCLI(const Env& e, ClientInfo& c, const std::string& name);

/// The file names a program may have: with Windows rules `name` followed by
/// each extension of PATHEXT (lower case; ".com", ".exe", ".bat", ".cmd"
/// when it is empty), otherwise `name` itself.
std::vector<std::string> exeNames(const Env& e, const std::string& name);

/// The folders of the Path values stored in the registry, user folders
/// first, %NAME% references expanded, empty entries dropped.
std::vector<std::string> registryPathDirs(const Env& e);

/// Replaces each %NAME% with the variable's value when it has one; a
/// %USERPROFILE% (any case) whose variable is unset becomes Home; other
/// references stay as written.
std::string expand(const Env& e, const std::string& s);

/// The "prefix" setting of Home/.npmrc, unquoted and expanded, or empty.
std::string npmPrefix(const Env& e);

/// The fixed places where installers put program `name`, in search order.
std::vector<std::string> candidates(const Env& e, const std::string& name);

/// APPDATA, or Home/AppData/Roaming when it is empty.
std::string appData(const Env& e);
/// LOCALAPPDATA, or Home/AppData/Local when it is empty.
std::string localAppData(const Env& e);

/// The version a program reports for "--version" (the first text like
/// 1.2.3, 0.130.0-alpha.1), or empty when it cannot be run, fails or shows none.
std::string version(const Env& e, const std::string& path);

/// ConfigDir is not empty and exists.
bool hasConfig(const Env& e, const std::string& configDir);

}  // namespace detect
