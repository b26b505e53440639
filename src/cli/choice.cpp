#include "cli/choice.hpp"

#include "clients/table.hpp"
#include "core/text.hpp"

namespace cli {

std::vector<std::string> DefaultClients(std::string_view platform) {
  return clients::ForGroup(platform);
}

std::vector<std::string> SelectClients(const std::vector<std::string>& candidates, std::string_view clients) {
  // A lone candidate is kept whatever --clients says: {"codex"} with "claude" still gives codex.
  if (candidates.size() > 1 && !clients.empty()) {
    std::vector<std::string> picked;
    // Names are not checked against the candidates, and empty pieces stay: "pi,,codex " gives
    // "pi", "" and "codex".
    for (const auto& piece : core::Split(clients, ",")) picked.emplace_back(core::TrimSpace(piece));
    return picked;
  }
  if (!candidates.empty()) return {candidates.front()};
  return {};
}

setup::Choice OfflineChoice(const Options& o, const std::string& key) {
  setup::Choice c;
  c.Key = key;
  c.Platform = o.platform;
  c.BaseURL = o.base;
  c.Clients = SelectClients(DefaultClients(o.platform), o.clients);
  c.Onboarding = o.onboarding;
  c.GeminiModel = std::string(core::TrimSpace(o.model));
  return c;
}

}  // namespace cli
