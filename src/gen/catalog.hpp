// The Codex model catalog: the service's answer re-indented as the file that
// Codex reads, plus a light index of its usable models for choosing the
// default model and reasoning effort.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.hpp"

namespace gen {

struct CatalogModel {
  /// "slug" without surrounding white space; never empty.
  std::string Slug;
  /// "minimal_client_version" without surrounding white space; empty when
  /// absent or not text.
  std::string MinimalClientVersion;
  /// "default_reasoning_level" as decoded; null when the member is absent.
  std::shared_ptr<const nlohmann::json> DefaultReasoningLevel;
  /// "supported_reasoning_levels" (a JSON array) when it is a list; null otherwise.
  std::shared_ptr<const nlohmann::json> SupportedReasoningLevels;
};

struct Catalog {
  /// The whole answer re-indented; the catalog file's content.
  std::string Content;
  /// The usable models, in the answer's order (duplicates kept).
  std::vector<CatalogModel> Models;

  int ModelCount() const { return static_cast<int>(Models.size()); }
  std::vector<std::string> Slugs() const;
  /// The first model whose slug equals the trimmed `slug` exactly; null for
  /// an empty slug or no match. Points into Models.
  const CatalogModel* Find(std::string_view slug) const;
  /// `wanted` when it is one of the slugs, else the first slug, else `wanted`.
  std::string SelectModel(std::string_view wanted) const;
};

/// The one error of ParseCatalogResponse.
inline constexpr const char* kCatalogInvalid = "codex models response is not a valid manifest";

/// Parses the service's catalog answer. Fails with kCatalogInvalid when the
/// body is not a JSON object with a "models" list; malformed entries of that
/// list are skipped, never fatal.
core::Result<Catalog> ParseCatalogResponse(std::string_view body);

/// The reasoning effort to configure for `model` (null: none): its default
/// when listed among the supported efforts, else the first supported effort
/// other than "none"; empty when no effort is to be set.
std::string SelectReasoningEffort(const CatalogModel* model);

}  // namespace gen
