// The Codex version check: Codex hides a catalog model when the installed
// Codex is older than the model's minimal client version. This compares the
// installed command line's version with each model's requirement and words
// the warning, the upgrade command and the hint for desktop-app users.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "detect/client_info.hpp"

namespace detect {

/// One catalog model, in catalog order.
struct CodexModelRequirement {
  std::string Slug;
  /// Possibly empty.
  std::string MinimalClientVersion;
};

/// Every field stays empty or false when nothing applies.
struct CodexVersionCheckResult {
  std::string CLIVersion;
  bool HasDesktopApp = false;
  /// The highest minimal version among the hidden models.
  std::string RequiredMinVer;
  /// The slugs the installed command line hides, first occurrence order, no repeats.
  std::vector<std::string> HiddenModels;
  std::string Warning;
  /// Set together with Warning.
  std::string UpgradeCommand;
  /// For desktop-app users when there is no warning.
  std::string DesktopHint;
  /// The store page, set whenever the texts mention the store.
  std::string StoreURL;
};

/// `codex` is the detection entry "codex", or nullopt when there is none.
CodexVersionCheckResult CheckCodexVersion(const std::optional<ClientInfo>& codex,
                                          const std::vector<CodexModelRequirement>& requirements);

/// The trimmed Version of a "codex" entry whose command line was found
/// (Executable not empty); otherwise empty.
std::string CodexCLIVersion(const ClientInfo& c);
/// A "codex" entry with a Kinds line that begins with "桌面应用".
bool HasCodexDesktopApp(const ClientInfo& c);

struct SemverTriple {
  int64_t major = 0, minor = 0, patch = 0;
};
/// The first "N.N.N" anywhere in the trimmed text; nullopt when there is
/// none or a number does not fit in a signed 64-bit integer.
std::optional<SemverTriple> parseSemverTriple(const std::string& text);

struct SemverOrder {
  int order = 0;  ///< -1, 0 or 1
  bool comparable = false;
};
/// Compares the first three numbers of each side; anything after them is
/// ignored (0.150.0-alpha.1 equals 0.150.0). Not comparable when a side has none.
SemverOrder CompareSemver(const std::string& a, const std::string& b);

/// Up to four names joined by "、"; more become "A、B、C、D 等 N 个模型".
std::string formatCodexModels(const std::vector<std::string>& names);

}  // namespace detect
