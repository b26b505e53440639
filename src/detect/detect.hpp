// Client detection: which AI coding clients are on this computer, where their
// programs are, which versions they have and whether their configuration
// folders exist. Detection only informs; it never fails and never blocks
// longer than its version runs (one per command-line client found, each
// bounded by the runner).
#pragma once

#include <string>
#include <vector>

#include "detect/cli_search.hpp"
#include "detect/client_info.hpp"
#include "detect/desktop.hpp"
#include "detect/env.hpp"

namespace detect {

/// Codex (command line and desktop app), Claude Code and Claude Desktop in
/// one pass over one process list: always [codex, claude, desktop].
/// `desktopDirs` are Claude Desktop's folders, the main one first.
std::vector<ClientInfo> Detect(const Env& e, const std::string& codexDir, const std::string& claudeDir,
                               const std::vector<std::string>& desktopDirs);

}  // namespace detect
