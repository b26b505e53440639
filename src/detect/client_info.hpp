// ClientInfo: what detection found out about one AI coding client.
//
// One record per client, filled by the detection functions from a fresh
// record of the client table (NewClientInfo) and sent to the wizard page as
// JSON. Plain value; no state is kept between detections.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace detect {

struct ClientInfo {
  std::string ID;
  std::string Name;
  bool Installed = false;
  /// The first program file found (command-line program or the desktop app's program).
  std::string Executable;
  std::string Version;
  /// The client's configuration folder, as the caller passed it.
  std::string ConfigDir;
  /// ConfigDir is not empty and exists (as a file or folder).
  bool HasConfig = false;
  /// One line per piece of evidence, in the order found.
  std::vector<std::string> Evidence;
  /// The places looked at, in order.
  std::vector<std::string> Checked;
  /// Codex only: the forms found ("桌面应用 26.1.2", "命令行 0.130.0").
  std::vector<std::string> Kinds;
  /// Running processes attributed to this client.
  std::vector<std::string> Processes;
  std::string InstallURL;
  std::string InstallTip;

  /// Records one piece of evidence: Installed, Executable when still empty
  /// and `path` is not, and `line` appended to Evidence.
  void hit(const std::string& path, const std::string& line);
};

/// A fresh record of the client table for "codex", "claude", "desktop",
/// "gemini", "pi" or "antigravity" (ID, Name, InstallURL, InstallTip); an
/// unknown identifier gives a record with only its ID.
ClientInfo NewClientInfo(std::string_view id);

/// The JSON form: keys "id", "name", "installed", "executable", "version",
/// "config_dir", "has_config", "evidence", "checked", "kinds", "processes",
/// "install_url", "install_tip" in this order; "executable", "version" and
/// the lists are left out when empty. Invalid UTF-8 (possible in file names
/// on some systems) is replaced by U+FFFD so the result can always be written.
void to_json(nlohmann::json& j, const ClientInfo& c);
void to_json(nlohmann::ordered_json& j, const ClientInfo& c);

}  // namespace detect
