// Merge into Gemini CLI's settings.json: choose the API-key login.
#pragma once

#include <string_view>

#include "core/error.hpp"
#include "merge/json_settings.hpp"

namespace merge {

/// Sets security.auth.selectedType to "gemini-api-key", creating the nested
/// objects where missing. When it already is, the present text comes back
/// unchanged. A "security" or "security.auth" that is not an object fails
/// with the message of childObject.
core::Result<ChangedText> MergeGeminiSettings(std::string_view text);

}  // namespace merge
