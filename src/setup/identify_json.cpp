// JSON forms of the identity and of the usage answer it carries.
#include <nlohmann/json.hpp>

#include "setup/identify.hpp"

namespace setup {

// Optional values are tested for presence, not for being non-zero: a remaining of 0 is written,
// while an absent one leaves no member. Whatever j held before is discarded.
void usageJSON(nlohmann::json& j, const api::Usage& u) {
  j = nlohmann::json::object();
  // For strings, empty and absent are the same: neither produces a member.
  auto text = [&](const char* key, const std::string& v) {
    if (!v.empty()) j[key] = v;
  };
  text("mode", u.Mode);
  if (u.IsValid) j["isValid"] = *u.IsValid;
  text("status", u.Status);
  text("planName", u.PlanName);
  if (u.Remaining) j["remaining"] = *u.Remaining;
  if (u.Balance) j["balance"] = *u.Balance;
  text("unit", u.Unit);
  if (u.Quota)
    j["quota"] = {{"limit", u.Quota->Limit}, {"used", u.Quota->Used}, {"remaining", u.Quota->Remaining}};
  text("expires_at", u.ExpiresAt);
  if (!u.AccessLines.empty()) {
    auto& lines = j["access_lines"] = nlohmann::json::array();
    for (const auto& l : u.AccessLines) {
      lines.push_back({{"key", l.Key},
                       {"name", l.Name},
                       {"base_url", l.BaseURL},
                       {"token_markup", l.TokenMarkup},
                       {"per_request_markup", l.PerRequestMarkup}});
    }
  }
  text("platform", u.Platform);
  // Unlike the top level, this object is all or nothing: once support is present, all six members
  // appear, including false flags and empty lists.
  if (u.ClientSupport) {
    const auto& s = *u.ClientSupport;
    j["client_support"] = {{"restricted", s.Restricted},
                           {"allowed_clients", s.AllowedClients},
                           {"has_custom_allowed_clients", s.HasCustomAllowedClients},
                           {"blocked_clients", s.BlockedClients},
                           {"claude_code_only", s.ClaudeCodeOnly},
                           {"claude_code_fallback", s.ClaudeCodeFallback}};
  }
}

void to_json(nlohmann::json& j, const Identity& id) {
  j = nlohmann::json::object();
  // Indexing creates the member that usageJSON then fills. A usage answer with nothing set
  // therefore still gives an empty object, which differs from having no usage at all.
  if (id.Usage) usageJSON(j["usage"], *id.Usage);
  // These members are written unconditionally, so an identity from a failed identification still
  // has "lines" as an empty array and "selected" as an empty string.
  j["probes"] = id.Probes;
  j["lines"] = id.Lines;
  j["selected"] = id.Selected;
  j["models"] = id.Models;
  j["platform"] = id.Platform;
  j["confident"] = id.Confident;
  // Written only when true, so a reader has to take a missing member as false.
  if (id.PlatformFromServer) j["platform_from_server"] = true;
  if (!id.Counts.empty()) j["counts"] = id.Counts;
  j["clients"] = id.Clients;
  if (!id.UnsupportedReason.empty()) j["unsupported_reason"] = id.UnsupportedReason;
  if (!id.Warnings.empty()) j["warnings"] = id.Warnings;
  if (!id.GeminiModels.empty()) j["gemini_models"] = id.GeminiModels;
  if (!id.GeminiDefault.empty()) j["gemini_default"] = id.GeminiDefault;
}

}  // namespace setup
