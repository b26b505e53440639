// The flat view records the wizard operations answer the page with, and
// their JSON forms. Keys are lower camel case exactly as the page reads
// them; absent texts are empty strings and lists are always present.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "version/check.hpp"

namespace app {

/// What offering a client in one group means for the page (ClientView).
struct ClientGroupView {
  std::string group;
  /// The card's note and the finish page's warning when the group's
  /// configuration replaces the client's own; empty otherwise.
  std::string note;
  std::string finishNote;
};

/// One client as the page shows it whatever the key, from the client table:
/// its names, the texts of its card and of its finish-page note, and the
/// facts the page acts on. Texts mark code with backticks, their only
/// markup; the page escapes everything else.
struct ClientView {
  std::string id;
  std::string name;
  /// Its name in the finish page's reminder to reopen it.
  std::string finishName;
  /// A Gemini key's default model goes into its files.
  bool takesGeminiModel = false;
  /// It has a desktop app, to be quit from the tray icon too.
  bool trayApp = false;
  /// It is configured through user environment variables.
  bool userEnv = false;
  /// The Codex version check's desktop hint goes with its usage note.
  bool upgradeHint = false;
  std::string note;
  /// The card's note instead where user variables cannot be written.
  std::string noUserEnvNote;
  /// The model section's hint while no picked client takes the model.
  std::string modelHint;
  /// The finish page's usage note: a bold name, the text, and a link to the
  /// service's usage page (label and address; both empty when none).
  std::string usageName;
  std::string usage;
  std::string helpLabel;
  std::string helpURL;
  std::vector<ClientGroupView> groups;
};

struct InitInfo {
  std::string version;
  std::string keysPageURL;
  std::string clipboardKey;
  bool hasBackup = false;
  std::string homeError;
  version::Update update;
  /// User environment variables can be written here (a store exists).
  bool userEnv = false;
  /// Every client, in the order the program lists them.
  std::vector<ClientView> clients;
};

struct LineView {
  std::string key;
  std::string name;
  std::string url;
  bool available = false;
  bool denied = false;
  std::string pricing;
  bool plus = false;
  std::string tip;
  std::string latency;
};

struct ProbeView {
  std::string name;
  bool ok = false;
  std::string summary;
  std::string error;
};

struct ClientOption {
  std::string id;
  std::string name;
};

struct IdentifyView {
  bool ok = false;
  std::string error;
  std::vector<LineView> lines;
  std::string selectedLine;
  bool lineChoice = false;
  std::string lineNote;
  std::string platform;
  int modelCount = 0;
  std::string balance;
  std::vector<ClientOption> clients;
  std::string group;
  std::string groupText;
  std::string unsupportedReason;
  std::vector<std::string> warnings;
  std::vector<ProbeView> probes;
  std::vector<std::string> geminiModels;
  std::string geminiDefault;
};

struct ChangeView {
  std::string path;
  std::string label;
  std::string client;
  std::string mode;
  std::string modeText;
  std::vector<std::string> notes;
};

struct PrepareView {
  bool ok = false;
  std::string error;
  std::vector<ChangeView> changes;
  std::string backupRoot;
  std::string model;
  std::vector<std::string> envConflicts;
  std::string envWarning;
  std::string codexVersionWarning;
  std::string codexUpgradeCommand;
  std::string codexDesktopUpgradeHint;
  std::string codexStoreURL;
};

struct ApplyView {
  bool ok = false;
  std::string error;
  std::string backupDir;
  std::vector<std::string> written;
  std::vector<std::string> runningApps;
};

struct RestoreView {
  bool ok = false;
  std::string error;
  std::string when;
  std::vector<std::string> restored;
  std::vector<std::string> removed;
  bool more = false;
  std::vector<std::string> runningApps;
  /// Files changed after the write that restoring saved aside first, one
  /// sentence each naming the file and where its changed version went.
  std::vector<std::string> keptEdits;
  /// After a restore that failed part way: the paths left as they were.
  std::vector<std::string> notRestored;
};

/// One line of a change's diff: op " " (unchanged), "-", "+", or "~" (a gap
/// or a cut, its text saying what was left out).
struct DiffLineView {
  std::string op;
  std::string text;
};

/// What one planned change will write, for "查看改动": a line diff for a
/// merge, the new text for a created file or variable, the old and new
/// text for a replace or rewrite. The key is masked, long texts are cut.
struct ChangeDiffView {
  bool ok = false;
  std::string error;
  std::string path;
  std::string label;
  std::string mode;
  std::vector<DiffLineView> lines;
  std::string before;
  std::string after;
  /// Something was left out because it was too long.
  bool cut = false;
};

void to_json(nlohmann::json& j, const ClientGroupView& v);
void to_json(nlohmann::json& j, const ClientView& v);
void to_json(nlohmann::json& j, const InitInfo& v);
void to_json(nlohmann::json& j, const LineView& v);
void to_json(nlohmann::json& j, const ProbeView& v);
void to_json(nlohmann::json& j, const ClientOption& v);
void to_json(nlohmann::json& j, const IdentifyView& v);
void to_json(nlohmann::json& j, const ChangeView& v);
void to_json(nlohmann::json& j, const PrepareView& v);
void to_json(nlohmann::json& j, const ApplyView& v);
void to_json(nlohmann::json& j, const RestoreView& v);
void to_json(nlohmann::json& j, const DiffLineView& v);
void to_json(nlohmann::json& j, const ChangeDiffView& v);

}  // namespace app
