// The input every generator receives, assembled once by preparation.
#pragma once

#include <optional>
#include <string>

#include "gen/catalog.hpp"
#include "gen/platform.hpp"

namespace gen {

struct Inputs {
  std::string Key;
  gen::Platform Platform;
  /// The base URL of the chosen access line, as configured.
  std::string BaseURL;
  /// The Codex catalog; absent unless Codex is configured.
  std::optional<gen::Catalog> Catalog;
  /// Where the catalog file is written (a native path).
  std::string CatalogPath;
  /// The Gemini model the user chose; may be empty.
  std::string GeminiModel;
};

}  // namespace gen
