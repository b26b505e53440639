// Records of the service's answers and of its access lines.
//
// Plain values. Members the service may leave out are std::optional, so an
// absent "remaining" stays distinguishable from "remaining": 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.hpp"

namespace api {

/// One access line of the service.
struct Line {
  std::string Key;      ///< "default" or "cn"
  std::string Name;     ///< display name
  std::string BaseURL;  ///< base URL of the service on this line
};

/// JSON form {"key","name","base_url"}.
void to_json(nlohmann::json& j, const Line& line);
void from_json(const nlohmann::json& j, Line& line);

/// One entry of the usage answer's "access_lines".
struct AccessLine {
  std::string Key;  ///< "global" for the default line, "cn" for the domestic one
  std::string Name;
  std::string BaseURL;
  double TokenMarkup = 0;
  double PerRequestMarkup = 0;
};

/// The usage answer's "client_support": the key's client restrictions.
struct ClientSupport {
  bool Restricted = false;
  std::vector<std::string> AllowedClients;
  bool HasCustomAllowedClients = false;
  std::vector<std::string> BlockedClients;
  bool ClaudeCodeOnly = false;
  bool ClaudeCodeFallback = false;
};

/// The usage answer's "quota".
struct Quota {
  double Limit = 0;
  double Used = 0;
  double Remaining = 0;
};

/// The service's answer on /usage. Unknown members are ignored.
struct Usage {
  std::string Mode;
  std::optional<bool> IsValid;
  std::string Status;
  std::string PlanName;
  std::optional<double> Remaining;  ///< dollars; negative means unlimited
  std::optional<double> Balance;
  std::string Unit;
  std::optional<api::Quota> Quota;
  std::string ExpiresAt;
  std::vector<AccessLine> AccessLines;
  std::string Platform;
  std::optional<api::ClientSupport> ClientSupport;
};

/// Decodes a usage answer. A member of the wrong type fails with the
/// decoder's text; JSON null counts as absent.
core::Result<Usage> DecodeUsage(std::string_view body);

/// Decodes a model list {"data":[{"id":...},...]} into its ids, each trimmed
/// of white space, empty ones dropped, in the answer's order. A missing
/// "data" gives an empty list.
core::Result<std::vector<std::string>> DecodeModelIDs(std::string_view body);

}  // namespace api
