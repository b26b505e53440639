// Builders of the service's answers, for tests that want a particular usage
// answer or model list without writing its JSON by hand.
#include <nlohmann/json.hpp>

#include "fake_relay/relay.hpp"

namespace fakerelay {

using nlohmann::json;

// Order and duplicates are kept, and no ids give an empty "data" array. Each inner brace pair
// starts with a string, which makes the JSON library build an object and not an array.
Answer Models(const std::vector<std::string>& ids) {
  json data = json::array();
  for (const std::string& id : ids) data.push_back({{"id", id}, {"object", "model"}});
  return JSON(json{{"object", "list"}, {"data", data}}.dump());
}

// Unset or empty fields are left out of the answer, so an empty spec gives "{}".
Answer Usage(const UsageSpec& spec) {
  json u = json::object();
  if (spec.remaining) u["remaining"] = *spec.remaining;
  if (!spec.planName.empty()) u["planName"] = spec.planName;
  if (!spec.platform.empty()) u["platform"] = spec.platform;
  // A list that is set but empty is written as [], which differs from a missing member.
  if (spec.accessLines) {
    json lines = json::array();
    for (const auto& l : *spec.accessLines) {
      lines.push_back({{"key", l.key},
                       {"name", l.name},
                       {"base_url", ""},
                       {"token_markup", l.tokenMarkup},
                       {"per_request_markup", l.perRequestMarkup}});
    }
    u["access_lines"] = lines;
  }
  if (spec.clientSupport) {
    const auto& c = *spec.clientSupport;
    u["client_support"] = {
        {"restricted", !c.allowedClients.empty() || !c.blockedClients.empty() || c.claudeCodeOnly},
        {"allowed_clients", c.allowedClients},
        {"has_custom_allowed_clients", c.hasCustomAllowedClients},
        {"blocked_clients", c.blockedClients},
        {"claude_code_only", c.claudeCodeOnly},
        {"claude_code_fallback", false}};
  }
  return JSON(u.dump());
}

}  // namespace fakerelay
