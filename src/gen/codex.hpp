// Everything written for Codex (command line and desktop app): a complete
// config.toml, the targeted edits for an existing one, auth.json where the
// key travels through the built-in OpenAI login, and the catalog file.
//
// Two shapes: "openai" keys use the built-in OpenAI provider pointed at the
// service with the key in auth.json; every other platform uses a custom
// provider that sends the key in an Authorization header and needs no login.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gen/inputs.hpp"
#include "gen/kv.hpp"

namespace gen {

struct TomlTable {
  /// The dotted table name, e.g. "model_providers.OpenAI".
  std::string Name;
  /// The body lines without the header and without line feeds.
  std::vector<std::string> Lines;
};

struct TomlEdits {
  /// Top-level keys to set, in order; each value is complete TOML value text.
  KVList RootKeys;
  /// Top-level keys to delete.
  std::vector<std::string> RemoveKeys;
  /// Tables whose body is replaced whole (or appended when missing).
  std::vector<TomlTable> Tables;
  /// Single keys to set inside tables, leaving the rest of each table alone.
  std::map<std::string, KVList> TableKeys;
};

struct CodexOutput {
  /// The model written as `model` and `review_model`.
  std::string Model;
  /// The provider base URL written into the configuration.
  std::string BaseURL;
  /// A complete config.toml, without a final line feed.
  std::string ConfigTOML;
  TomlEdits Edits;
  /// The complete auth.json, or empty when Codex needs none.
  std::string AuthJSON;
  /// The catalog file's content, or empty when there is no catalog.
  std::string CatalogJSON;
};

/// "openai": the OpenAI shape with the base URL unchanged; any other
/// platform: the routed shape on GatewayAPIBaseURL of the base URL.
CodexOutput GenerateCodex(const Inputs& in);

/// The OpenAI shape on base URL `baseURL`.
CodexOutput generateOpenAI(std::string_view baseURL, const Inputs& in);

/// The routed shape on API base URL `apiBaseURL`.
CodexOutput generateRoutedCodex(std::string_view apiBaseURL, const Inputs& in);

}  // namespace gen
