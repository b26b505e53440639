// The clients the program configures: one record per client, in the order
// the program lists them. Everything that differs from client to client and
// is not a file format (which groups offer it, its names, its folder, the
// variables that override its files, how the service's allow- and
// block-lists name it) is read from here, so adding a client
// adds a row here instead of a case in every module.
//
// This module sits below detection, the generators and preparation, so all
// of them may read it; it knows groups only by their identifiers.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace clients {

/// The client identifiers: plain texts, so that they travel unchanged through
/// JSON views, the plan and the command line.
inline constexpr std::string_view kCodex = "codex";
inline constexpr std::string_view kClaude = "claude";
inline constexpr std::string_view kDesktop = "desktop";
inline constexpr std::string_view kGemini = "gemini";
inline constexpr std::string_view kAntigravity = "antigravity";
inline constexpr std::string_view kPi = "pi";

/// The Microsoft Store page of the ChatGPT app, which carries the Codex
/// desktop app: Codex's install link and the store link of its version
/// advice.
inline constexpr std::string_view kCodexStoreURL = "https://apps.microsoft.com/detail/9PLM9XGG6VKS";

/// A group (by its platform identifier) that offers a client, and the
/// client's place in that group's list of clients (0 first).
struct Offer {
  std::string_view Group;
  int Place = 0;
  /// When the group's configuration replaces the client's own (a Gemini key
  /// turns Codex to Gemini models): the wizard's note on its card, and its
  /// finish-page warning once a file that was there has been replaced.
  std::string_view CardNote{};
  std::string_view FinishNote{};
};

/// What the wizard page says about a client and the facts it acts on. Texts
/// mark code with backticks (`codex`), the only markup they carry.
struct PageTexts {
  /// The note on its card in the step that picks clients.
  std::string_view CardNote{};
  /// The card's note instead, where user variables cannot be written (for
  /// a client configured through them).
  std::string_view NoUserEnvNote{};
  /// The model section's hint while no picked client takes the default
  /// model, for a client that picks its model itself.
  std::string_view ModelHint{};
  /// The finish page's usage note: its bold name and its text.
  std::string_view UsageName{};
  std::string_view Usage{};
  /// The label of the link to the service's page on using it; empty when
  /// it has none.
  std::string_view HelpLabel{};
  /// It has a desktop app, which must be quit from the tray icon too.
  bool TrayApp = false;
  /// The Codex version check's hint to update the desktop app goes with its
  /// usage note.
  bool DesktopUpgradeHint = false;
};

/// The words for a client's variables set elsewhere (Client::EnvOverrides).
struct EnvOverrideTexts {
  /// What the variables do, after their names in the warning.
  std::string_view Effect{};
  /// The head of the report's reminder, before the variable's line.
  std::string_view Reminder{};
  /// The head of the wizard's failed step, before the variables' lines.
  std::string_view Step{};
  /// The wizard's step when none is set; empty: no step then.
  std::string_view NoneStep{};
};

struct Client {
  std::string_view Id{};
  /// The name shown in the wizard's steps, the report and detection.
  std::string_view Name{};
  /// The name in the finish page's reminder to reopen the client.
  std::string_view FinishName{};
  /// The name of its desktop application, which the program asks the user
  /// to quit before writing or restoring its files; empty when the program
  /// does not look for one.
  std::string_view AppName{};
  std::span<const Offer> Offers{};
  /// In a Gemini group, the default model the user picks goes into its files.
  bool TakesGeminiModel = false;
  /// Its configuration folder below the home folder ('/' between parts);
  /// empty when the folder is found otherwise (Claude Desktop's, below the
  /// local application data).
  std::string_view Folder{};
  /// The variable that moves the folder, or empty.
  std::string_view FolderVariable{};
  /// The variable names a folder holding Folder (the home folder it stands
  /// for) instead of the folder itself.
  bool FolderVariableIsHome = false;
  /// The shell variables the client takes over the files we write for it.
  /// Those not listed do not: Claude Code takes settings.json's `env` over
  /// the shell's ANTHROPIC_* variables, and pi and Codex ignore the shell's
  /// OPENAI_API_KEY and OPENAI_BASE_URL.
  std::span<const std::string_view> EnvOverrides{};
  /// What the user is told when one of EnvOverrides is set elsewhere.
  EnvOverrideTexts EnvOverride{};
  /// Its name in the service's allow-list of clients; empty when it has none
  /// (an allow-list then never lets it through).
  std::string_view PresetKey{};
  /// The texts an entry of the service's block-list is matched against.
  std::span<const std::string_view> BlockSignatures{};
  /// It is configured through user environment variables, which only some
  /// systems let the program write.
  bool UserEnv = false;
  PageTexts Page{};
  /// Where to get it, and how to install it: in the tip, {nodejs} and {git}
  /// stand for the download sites of Node.js and Git for Windows, {url} for
  /// InstallURL.
  std::string_view InstallURL{};
  std::string_view InstallTip{};
};

/// Every client, in the order the program lists them.
std::span<const Client> All();

/// The record of `id`, or nullptr for an unknown identifier.
const Client* Find(std::string_view id);

/// The clients `group` offers, in the group's order; none for other groups.
std::vector<std::string> ForGroup(std::string_view group);

/// The variables that move a client's folder (Client::FolderVariable), in
/// the table's order.
std::vector<std::string_view> FolderVariables();

/// The display name of `id`; empty for an unknown identifier.
std::string Name(std::string_view id);

/// The name of `id`'s desktop application (Client::AppName); empty when it
/// has none or `id` is unknown.
std::string AppName(std::string_view id);

/// Whether `id` takes the Gemini default model (false when unknown).
bool TakesGeminiModel(std::string_view id);

}  // namespace clients
