// What Claude Code and Claude Desktop need to talk to the service: the env
// block of Claude Code's settings.json (as pairs for merging and as a whole
// file) and the values of a Claude Desktop gateway profile.
#pragma once

#include <string>
#include <string_view>

#include "gen/inputs.hpp"
#include "gen/kv.hpp"

namespace gen {

struct ClaudeOutput {
  /// The gateway root URL Claude Code is pointed at.
  std::string BaseURL;
  /// ANTHROPIC_BASE_URL, ANTHROPIC_AUTH_TOKEN,
  /// CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC, CLAUDE_CODE_ATTRIBUTION_HEADER.
  KVList Env;
  /// A complete settings.json (nine lines, no final line feed).
  std::string SettingsJSON;
};

struct DesktopOutput {
  /// The gateway root URL.
  std::string BaseURL;
  std::string APIKey;
};

/// generateAnthropic on GatewayRootURL of the base URL.
ClaudeOutput GenerateClaude(const Inputs& in);

/// The Claude Code output for an already normalised base URL.
ClaudeOutput generateAnthropic(std::string_view baseURL, std::string_view key);

DesktopOutput GenerateDesktop(const Inputs& in);

/// The four gateway profile values: API key, scheme "bearer", base URL,
/// provider "gateway".
KVList ProfileKeys(const DesktopOutput& out);

}  // namespace gen
