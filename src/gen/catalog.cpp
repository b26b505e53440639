#include "gen/catalog.hpp"

#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "gen/json_reindent.hpp"

namespace gen {

namespace {

using nlohmann::json;

std::string trimmed(std::string_view s) {
  return std::string(core::TrimSpace(s));
}

// The catalog entry `element` describes, or nullopt when it is malformed.
std::optional<CatalogModel> modelFrom(const json& element) {
  if (!element.is_object()) return std::nullopt;
  auto slug = element.find("slug");
  if (slug == element.end() || !slug->is_string()) return std::nullopt;
  CatalogModel m;
  m.Slug = trimmed(slug->get_ref<const std::string&>());
  if (m.Slug.empty()) return std::nullopt;
  if (auto v = element.find("minimal_client_version"); v != element.end() && v->is_string()) {
    m.MinimalClientVersion = trimmed(v->get_ref<const std::string&>());
  }
  if (auto v = element.find("default_reasoning_level"); v != element.end()) {
    m.DefaultReasoningLevel = std::make_shared<const json>(*v);
  }
  if (auto v = element.find("supported_reasoning_levels"); v != element.end() && v->is_array()) {
    m.SupportedReasoningLevels = std::make_shared<const json>(*v);
  }
  return m;
}

}  // namespace

std::vector<std::string> Catalog::Slugs() const {
  std::vector<std::string> out;
  out.reserve(Models.size());
  for (const auto& m : Models) out.push_back(m.Slug);
  return out;
}

const CatalogModel* Catalog::Find(std::string_view slug) const {
  std::string_view want = core::TrimSpace(slug);
  if (want.empty()) return nullptr;
  for (const auto& m : Models) {
    if (m.Slug == want) return &m;
  }
  return nullptr;
}

std::string Catalog::SelectModel(std::string_view wanted) const {
  for (const auto& m : Models) {
    if (m.Slug == wanted) return std::string(wanted);
  }
  if (!Models.empty()) return Models.front().Slug;
  return std::string(wanted);
}

core::Result<Catalog> ParseCatalogResponse(std::string_view body) {
  // The re-indenting reader validates the whole text and bounds its nesting
  // before the JSON library sees it.
  std::optional<std::string> content = ReindentJSON(body);
  if (!content) return core::Fail(kCatalogInvalid);
  json doc = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return core::Fail(kCatalogInvalid);
  auto models = doc.find("models");
  if (models == doc.end() || !models->is_array()) return core::Fail(kCatalogInvalid);

  Catalog c;
  c.Content = std::move(*content);
  for (const auto& element : *models) {
    if (auto m = modelFrom(element)) c.Models.push_back(std::move(*m));
  }
  return c;
}

std::string SelectReasoningEffort(const CatalogModel* model) {
  if (model == nullptr || !model->SupportedReasoningLevels) return {};
  std::vector<std::string> efforts;
  for (const auto& level : *model->SupportedReasoningLevels) {
    if (!level.is_object()) continue;
    auto effort = level.find("effort");
    if (effort == level.end() || !effort->is_string()) continue;
    std::string e = trimmed(effort->get_ref<const std::string&>());
    if (!e.empty()) efforts.push_back(std::move(e));
  }
  if (efforts.empty()) return {};

  std::string def;
  if (model->DefaultReasoningLevel && model->DefaultReasoningLevel->is_string()) {
    def = trimmed(model->DefaultReasoningLevel->get_ref<const std::string&>());
  }
  if (!def.empty()) {
    for (const auto& e : efforts) {
      if (e == def) return def == "none" ? std::string() : def;
    }
  }
  for (const auto& e : efforts) {
    if (e != "none") return e;
  }
  return {};
}

}  // namespace gen
