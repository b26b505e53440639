// Merges into pi's models.json (the service's provider entry) and
// settings.json (pi's default provider and model).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "gen/pi.hpp"
#include "merge/json_settings.hpp"

namespace merge {

/// The provider's name in models.json and in pi's settings.
inline constexpr std::string_view kPiProviderName = "quelto-gemini";

/// Sets providers."quelto-gemini" to the provider record (members name,
/// baseUrl, api, apiKey, models), replacing an existing entry whole in its
/// place. A "providers" that is not an object is replaced, with a note.
core::Result<NotedText> MergePiModels(std::string_view text, std::string_view name, std::string_view baseURL,
                                      std::string_view api, std::string_view apiKey,
                                      const std::vector<gen::PiModel>& models);

struct PiSettingsMerge {
  ChangedText result;
  /// Set when the file already names another default provider: the merge
  /// then declines and returns the present text.
  std::string otherProvider;
};

/// Makes "quelto-gemini" pi's default provider and `model` its default model,
/// unless another default provider is set already.
core::Result<PiSettingsMerge> MergePiSettings(std::string_view text, std::string_view model);

/// The compact JSON of the records, members in declaration order, strings in
/// the writer's string form.
std::string jsonLiteral(const gen::PiModel& m);
std::string jsonLiteral(const gen::PiProvider& p);

/// The provider record as a tree in `doc`, keeping its member order.
core::Result<JsonNode> nodeFrom(JsonDoc& doc, const gen::PiProvider& p);

}  // namespace merge
