#include "gen/catalog.hpp"

#include <nlohmann/json.hpp>

#include "core/json_string.hpp"
#include "core/text.hpp"
#include "gen/catalog_json.hpp"

namespace gen {

namespace {

using nlohmann::json;

std::string trimmed(std::string_view s) {
  return std::string(core::TrimSpace(s));
}

// A small raw value decoded generically. The text was validated already, so
// only a number beyond a double's range can fail to decode; such a literal is
// kept as its text (a binary value, so it never reads as a string or number)
// instead of making the whole value count as absent.
json decodedKeepingLiterals(std::string_view raw) {
  if (raw.starts_with('{')) {
    json out = json::object();
    for (const auto& m : RawObjectMembers(raw).value_or(std::vector<RawMember>{})) {
      out[core::DecodeJsonString(m.name).value_or(std::string())] = decodedKeepingLiterals(m.value);
    }
    return out;
  }
  if (raw.starts_with('[')) {
    json out = json::array();
    for (std::string_view e : RawArrayElements(raw).value_or(std::vector<std::string_view>{})) {
      out.push_back(decodedKeepingLiterals(e));
    }
    return out;
  }
  if (raw.starts_with('"')) return core::DecodeJsonString(raw).value_or(std::string());
  json v = json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) return json::binary(json::binary_t::container_type(raw.begin(), raw.end()));
  return v;
}

std::shared_ptr<const json> decoded(std::string_view raw) {
  return std::make_shared<const json>(decodedKeepingLiterals(raw));
}

// The catalog entry `element` describes, or nullopt when it is malformed.
// Only the members read here are decoded; the rest of the entry (which may
// be large) is never parsed into values.
std::optional<CatalogModel> modelFrom(std::string_view element) {
  auto members = RawObjectMembers(element);
  if (!members) return std::nullopt;
  auto text = [&](std::string_view name) -> std::optional<std::string> {
    auto raw = RawMemberValue(*members, name);
    return raw ? core::DecodeJsonString(*raw) : std::nullopt;
  };
  std::optional<std::string> slug = text("slug");
  if (!slug) return std::nullopt;
  CatalogModel m;
  m.Slug = trimmed(*slug);
  if (m.Slug.empty()) return std::nullopt;
  if (auto v = text("minimal_client_version")) m.MinimalClientVersion = trimmed(*v);
  if (auto raw = RawMemberValue(*members, "default_reasoning_level")) {
    m.DefaultReasoningLevel = decoded(*raw);
  }
  if (auto raw = RawMemberValue(*members, "supported_reasoning_levels"); raw && raw->starts_with('[')) {
    m.SupportedReasoningLevels = decoded(*raw);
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
  // Re-indenting validates the whole text and bounds its nesting; the raw
  // scans below rely on that.
  std::optional<std::string> content = ReindentJSON(body);
  if (!content) return core::Fail(kCatalogInvalid);
  auto top = RawObjectMembers(body);
  if (!top) return core::Fail(kCatalogInvalid);
  auto models = RawMemberValue(*top, "models");
  if (!models) return core::Fail(kCatalogInvalid);
  auto elements = RawArrayElements(*models);
  if (!elements) return core::Fail(kCatalogInvalid);

  Catalog c;
  c.Content = std::move(*content);
  for (std::string_view element : *elements) {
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
