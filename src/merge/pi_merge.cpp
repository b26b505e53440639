#include "merge/pi_merge.hpp"

#include "merge/json_render.hpp"
#include "merge/json_string.hpp"

namespace merge {

std::string jsonLiteral(const gen::PiModel& m) {
  std::string out = "{\"id\":" + jsonLiteral(m.ID) + ",\"name\":" + jsonLiteral(m.Name) +
                    ",\"reasoning\":" + jsonLiteral(m.Reasoning) + ",\"input\":[";
  for (size_t i = 0; i < m.Input.size(); ++i) {
    if (i > 0) out += ',';
    appendStringForm(out, m.Input[i]);
  }
  out += "],\"contextWindow\":" + std::to_string(m.ContextWindow) +
         ",\"maxTokens\":" + std::to_string(m.MaxTokens) + "}";
  return out;
}

std::string jsonLiteral(const gen::PiProvider& p) {
  std::string out = "{\"name\":" + jsonLiteral(p.Name) + ",\"baseUrl\":" + jsonLiteral(p.BaseURL) +
                    ",\"api\":" + jsonLiteral(p.API) + ",\"apiKey\":" + jsonLiteral(p.APIKey) +
                    ",\"models\":[";
  for (size_t i = 0; i < p.Models.size(); ++i) {
    if (i > 0) out += ',';
    out += jsonLiteral(p.Models[i]);
  }
  out += "]}";
  return out;
}

core::Result<JsonNode> nodeFrom(JsonDoc& doc, const gen::PiProvider& p) {
  // The tree refers to its text, so the text is kept in the document's arena.
  return parseJSON(doc, doc.arena().copy(jsonLiteral(p)));
}

core::Result<NotedText> MergePiModels(std::string_view text, std::string_view name, std::string_view baseURL,
                                      std::string_view api, std::string_view apiKey,
                                      const std::vector<gen::PiModel>& models) {
  auto file = openSettings(text, "models.json");
  if (!file) return core::Fail(file.error());
  NotedText out;
  bool replaced = false;
  JsonObject* providers = objectMember(file->root(), "providers", replaced);
  if (replaced) out.notes.push_back("原 models.json 的 providers 不是对象，已替换");
  gen::PiProvider record{std::string(name), std::string(baseURL), std::string(api), std::string(apiKey),
                         models};
  auto tree = nodeFrom(file->doc, record);
  if (!tree) return core::Fail(tree.error());
  providers->set(kPiProviderName, *tree);
  out.text = render(file->doc.root, file->indent);
  return out;
}

namespace {

// The name shown for another default provider: its written form without the
// surrounding quotes.
std::string providerLabel(std::string_view raw) {
  // An object or array has an empty raw(), so nothing is found and the placeholder is returned;
  // "abc" with its quotes gives abc.
  size_t b = raw.find_first_not_of('"');
  if (b == std::string_view::npos) return "(非字符串)";
  size_t e = raw.find_last_not_of('"');
  return std::string(raw.substr(b, e - b + 1));
}

// A result built member by member: braced nested records make GCC 12 warn
// of an uninitialised string.
PiSettingsMerge settingsMerge(std::string text, bool changed, std::string otherProvider) {
  PiSettingsMerge m;
  m.result.text = std::move(text);
  m.result.changed = changed;
  m.otherProvider = std::move(otherProvider);
  return m;
}

}  // namespace

core::Result<PiSettingsMerge> MergePiSettings(std::string_view text, std::string_view model) {
  auto file = openSettings(text, "settings.json");
  if (!file) return core::Fail(file.error());
  JsonObject* root = file->root();
  JsonArena& arena = file->doc.arena();
  const std::string ours = jsonLiteral(kPiProviderName);
  if (const JsonNode* provider = root->get("defaultProvider")) {
    if (writerForm(provider->raw()) != ours)
      return settingsMerge(std::string(text), false, providerLabel(provider->raw()));
    const JsonNode* current = root->get("defaultModel");
    if (current != nullptr && writerForm(current->raw()) == jsonLiteral(model)) {
      return settingsMerge(std::string(text), false, "");
    }
  }
  root->set("defaultProvider", stringNode(arena, kPiProviderName));
  root->set("defaultModel", stringNode(arena, model));
  return settingsMerge(render(file->doc.root, file->indent), true, "");
}

}  // namespace merge
