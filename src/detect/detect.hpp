// Client detection: which AI coding clients are on this computer, where their
// programs are, which versions they have and whether their configuration
// folders exist. Detection only informs; it never fails and never blocks
// longer than its version runs (one per command-line client found, each
// bounded by the runner).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "detect/cli_search.hpp"
#include "detect/client_info.hpp"
#include "detect/desktop.hpp"
#include "detect/env.hpp"

namespace detect {

/// Where the clients keep their configuration, as the caller's environment
/// says.
struct Folders {
  /// The configuration folder of a client by identifier (clients::kCodex,
  /// ...); absent: none is known.
  std::function<std::string(std::string_view id)> Of;
  /// Claude Desktop's folders, the main one first.
  std::vector<std::string> Desktop;
};

/// The clients a pass looks at, in the program's order, over one process
/// listing: Codex (command line and desktop app), Claude Code and Claude
/// Desktop always; then Gemini CLI, Antigravity and pi too when `geminiKey`
/// says the key is of the Gemini group. It is asked once the first three are
/// detected, so a caller that has to wait to tell the group (the wizard,
/// while the key is still being identified) detects them meanwhile.
std::vector<ClientInfo> DetectClients(const Env& e, const Folders& folders,
                                      const std::function<bool()>& geminiKey);

/// DetectClients without the Gemini group's clients: always
/// [codex, claude, desktop]. `desktopDirs` are Claude Desktop's folders, the
/// main one first.
std::vector<ClientInfo> Detect(const Env& e, const std::string& codexDir, const std::string& claudeDir,
                               const std::vector<std::string>& desktopDirs);

}  // namespace detect
