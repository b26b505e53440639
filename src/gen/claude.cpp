/*
 * Reduces a base URL to its gateway root and turns it and the key into output for two clients;
 * generateAnthropic states the Claude Code settings twice, as raw pairs and as JSON text.
 */
#include "gen/claude.hpp"

#include "core/settings.hpp"
#include "gen/gateway_url.hpp"
#include "gen/json_string.hpp"

namespace gen {

ClaudeOutput GenerateClaude(const Inputs& in) {
  return generateAnthropic(GatewayRootURL(in.BaseURL), in.Key);
}

ClaudeOutput generateAnthropic(std::string_view baseURL, std::string_view key) {
  ClaudeOutput out;
  out.BaseURL = std::string(baseURL);
  out.Env = {
      {"ANTHROPIC_BASE_URL", out.BaseURL},
      {"ANTHROPIC_AUTH_TOKEN", std::string(key)},
      {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
      {"CLAUDE_CODE_ATTRIBUTION_HEADER", "0"},
  };
  // Written by hand to fix the order and line breaks, so a change to Env must be repeated here.
  // jsonString adds the quotes and the escapes.
  out.SettingsJSON =
      "{\n"
      "  \"$schema\": " +
      jsonString(core::GetSettings().claudeSettingsSchemaURL) +
      ",\n"
      "  \"env\": {\n"
      "    \"ANTHROPIC_BASE_URL\": " +
      jsonString(baseURL) +
      ",\n"
      "    \"ANTHROPIC_AUTH_TOKEN\": " +
      jsonString(key) +
      ",\n"
      "    \"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC\": \"1\",\n"
      "    \"CLAUDE_CODE_ATTRIBUTION_HEADER\": \"0\"\n"
      "  }\n"
      "}";
  return out;
}

DesktopOutput GenerateDesktop(const Inputs& in) {
  return {GatewayRootURL(in.BaseURL), in.Key};
}

KVList ProfileKeys(const DesktopOutput& out) {
  return {
      {"inferenceGatewayApiKey", out.APIKey},
      {"inferenceGatewayAuthScheme", "bearer"},
      {"inferenceGatewayBaseUrl", out.BaseURL},
      {"inferenceProvider", "gateway"},
  };
}

}  // namespace gen
