/*
 * Selects the API-key login by setting one member in the parsed settings tree and rendering the
 * whole tree, unless the member already holds that value.
 */
#include "merge/gemini_merge.hpp"

#include "merge/json_render.hpp"
#include "merge/json_string.hpp"

namespace merge {

core::Result<ChangedText> MergeGeminiSettings(std::string_view text) {
  auto file = openSettings(text, "settings.json");
  if (!file) return core::Fail(file.error());
  auto auth = childObject(file->root(), {"security", "auth"});
  if (!auth) return core::Fail(auth.error());
  const std::string want = jsonLiteral("gemini-api-key");
  const JsonNode* selected = (*auth)->get("selectedType");
  if (selected != nullptr && writerForm(selected->raw()) == want)
    return ChangedText{std::string(text), false};
  (*auth)->set("selectedType", JsonNode::scalar(file->doc.arena().copy(want)));
  return ChangedText{render(file->doc.root, file->indent), true};
}

}  // namespace merge
