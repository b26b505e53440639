// The program's settings: constants, a few of which the environment may
// override for tests and self-hosted relays. Read once, at first use.
#pragma once

#include <string>

namespace core {

struct Settings {
  std::string version = "0.1.7";
  std::string keyPrefix = "sk-";
  std::string defaultBaseURL = "https://api.quelto.com/v1";
  std::string cnBaseURL = "https://cn.quelto.com/v1";
  std::string keyPageURL = "https://quelto.com/keys";
  std::string geminiHelpURL = "https://quelto.com/models/gemini";
  std::string antigravityHelpURL = "https://quelto.com/models/antigravity";
  std::string updateURL;  // empty: no update check
  std::string claudeSettingsSchemaURL = "https://json.schemastore.org/claude-code-settings.json";
};

/// The settings in force. The first call reads QUELTO_SETUP_DEFAULT_BASE_URL,
/// QUELTO_SETUP_CN_BASE_URL and QUELTO_SETUP_UPDATE_URL; each, when set and
/// not empty, replaces its setting.
const Settings& GetSettings();

/// The built-in values, without any environment override (for tests).
Settings DefaultSettings();

}  // namespace core
