/*
 * Builds a client record from the client table and turns it into JSON. NewClientInfo copies the
 * table row and expands the placeholders of its tip; callers then add findings through hit or by
 * setting fields, and both to_json overloads run the same template, so the two JSON types get the
 * same keys. Bad UTF-8 is repaired on the way out, so the record itself keeps the original bytes
 * of a path.
 */
#include "detect/client_info.hpp"

#include <nlohmann/json.hpp>

#include "clients/table.hpp"
#include "core/utf.hpp"
#include "detect/download_links.hpp"

namespace detect {

namespace {

// `tip` of the client table with its placeholders ({nodejs}, {git}, {url})
// replaced.
std::string expandTip(std::string_view tip, std::string_view url) {
  std::string out;
  while (!tip.empty()) {
    size_t open = tip.find('{');
    // Without a '{', close becomes npos too, so the one test below ends the loop for a tip with no
    // placeholder left and for a '{' that is not closed. The remainder is then copied unchanged.
    size_t close = open == std::string_view::npos ? open : tip.find('}', open);
    if (close == std::string_view::npos) break;
    out += tip.substr(0, open);
    std::string_view name = tip.substr(open + 1, close - open - 1);
    if (name == "nodejs") {
      out += kNodeJSURL;
    } else if (name == "git") {
      out += kGitForWindowsURL;
    } else if (name == "url") {
      out += url;
    } else {
      // An unknown name keeps its braces: "{gti}" comes out as "{gti}", which makes a misspelling
      // visible.
      out += tip.substr(open, close - open + 1);
    }
    // Scanning goes on behind the placeholder in the tip, so inserted text is not searched for
    // placeholders again.
    tip.remove_prefix(close + 1);
  }
  out += tip;
  return out;
}

// File names and process paths need not be valid UTF-8 on every system;
// the JSON writer would refuse them, so bad bytes become U+FFFD.
std::string text(const std::string& s) {
  return core::ToValidUtf8(s);
}

std::vector<std::string> texts(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const std::string& s : list) out.push_back(text(s));
  return out;
}

template <class Json>
void toJson(Json& j, const ClientInfo& c) {
  j = Json::object();
  j["id"] = text(c.ID);
  j["name"] = text(c.Name);
  j["installed"] = c.Installed;
  if (!c.Executable.empty()) j["executable"] = text(c.Executable);
  if (!c.Version.empty()) j["version"] = text(c.Version);
  j["config_dir"] = text(c.ConfigDir);
  j["has_config"] = c.HasConfig;
  if (!c.Evidence.empty()) j["evidence"] = texts(c.Evidence);
  if (!c.Checked.empty()) j["checked"] = texts(c.Checked);
  if (!c.Kinds.empty()) j["kinds"] = texts(c.Kinds);
  if (!c.Processes.empty()) j["processes"] = texts(c.Processes);
  j["install_url"] = c.InstallURL;
  j["install_tip"] = c.InstallTip;
}

}  // namespace

void ClientInfo::hit(const std::string& path, const std::string& line) {
  Installed = true;
  if (Executable.empty() && !path.empty()) Executable = path;
  Evidence.push_back(line);
}

ClientInfo NewClientInfo(std::string_view id) {
  ClientInfo c;
  c.ID = std::string(id);
  c.Name = clients::Name(id);
  if (const clients::Client* row = clients::Find(id)) {
    c.InstallURL = std::string(row->InstallURL);
    c.InstallTip = expandTip(row->InstallTip, row->InstallURL);
  }
  return c;
}

void to_json(nlohmann::json& j, const ClientInfo& c) {
  toJson(j, c);
}
void to_json(nlohmann::ordered_json& j, const ClientInfo& c) {
  toJson(j, c);
}

}  // namespace detect
