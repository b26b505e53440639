// Feeds arbitrary bytes to the Codex catalog reader and checks it against
// the JSON library. What the reader accepts, the library reads as the same
// value: the re-indented content decodes to that value, re-indenting it again
// changes nothing, the raw scans find the slugs the library finds, and each
// model gets the reasoning effort the library's reading gives. What
// the reader refuses, the library refuses too (but for a leading byte-order
// mark, which the library skips, trailing NUL bytes, where the library stops
// reading, and nesting past the reader's bound).
// Build with the "fuzz" preset; scripts/fuzz.sh runs it.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "fuzz_check.hpp"
#include "gen/catalog.hpp"
#include "gen/catalog_json.hpp"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto catalog = gen::ParseCatalogResponse(body);
  if (!catalog) {
    // A refusal must be one the library agrees with, apart from a leading
    // byte-order mark (which the library skips) and deep nesting.
    if (body.starts_with("\xEF\xBB\xBF")) return 0;
    // The library takes a NUL byte for the end of its input and so accepts
    // a document followed by NULs, which the reader rightly refuses.
    if (body.find('\0') != std::string_view::npos) return 0;
    size_t opens = 0;
    for (char c : body) opens += c == '{' || c == '[';
    if (opens >= static_cast<size_t>(gen::kMaxJsonDepth)) return 0;
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    check(!(doc.is_object() && doc.contains("models") && doc["models"].is_array()));
    return 0;
  }

  nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded()) {
    // The library refuses escaped lone surrogates, which the catalog reader
    // accepts (they decode as U+FFFD), and numbers beyond a double's range,
    // which the reader copies as written; any other refusal is a reader fault.
    if (core::ContainsFoldASCII(body, "\\ud")) return 0;
    try {
      (void)nlohmann::json::parse(body);
    } catch (const nlohmann::json::out_of_range&) {
      return 0;
    } catch (const nlohmann::json::exception&) {
    }
    check(false);
  }
  check(doc.is_object());
  check(nlohmann::json::parse(catalog->Content, nullptr, false) == doc);
  check(gen::ReindentJSON(catalog->Content) == catalog->Content);

  std::vector<std::string> slugs;
  for (const auto& e : doc.at("models")) {
    if (!e.is_object() || !e.contains("slug") || !e["slug"].is_string()) continue;
    std::string slug(core::TrimSpace(e["slug"].get<std::string>()));
    if (!slug.empty()) slugs.push_back(slug);
  }
  check(slugs == catalog->Slugs());

  // The reasoning effort of each model's first entry, as the library reads
  // the entry, is the one the catalog chooses.
  std::vector<std::string> seen;
  for (const auto& e : doc.at("models")) {
    if (!e.is_object() || !e.contains("slug") || !e["slug"].is_string()) continue;
    const gen::CatalogModel* m = catalog->Find(e["slug"].get<std::string>());
    if (m == nullptr || std::find(seen.begin(), seen.end(), m->Slug) != seen.end()) continue;
    seen.push_back(m->Slug);
    std::string want;
    std::vector<std::string> efforts;
    auto levels = e.find("supported_reasoning_levels");
    if (levels != e.end() && levels->is_array()) {
      for (const auto& level : *levels) {
        if (!level.is_object() || !level.contains("effort") || !level["effort"].is_string()) continue;
        std::string effort(core::TrimSpace(level["effort"].get<std::string>()));
        if (!effort.empty()) efforts.push_back(effort);
      }
    }
    std::string def;
    if (auto d = e.find("default_reasoning_level"); d != e.end() && d->is_string()) {
      def = core::TrimSpace(d->get<std::string>());
    }
    if (!def.empty() && std::find(efforts.begin(), efforts.end(), def) != efforts.end()) {
      want = def == "none" ? "" : def;
    } else {
      for (const auto& effort : efforts) {
        if (effort != "none") {
          want = effort;
          break;
        }
      }
    }
    check(gen::SelectReasoningEffort(m) == want);
  }
  return 0;
}
