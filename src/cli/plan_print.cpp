#include "cli/plan_print.hpp"

#include "api/key_text.hpp"
#include "core/text.hpp"

namespace cli {

namespace {

constexpr size_t kCatalogShown = 600;

std::string body(const apply::FileChange& c) {
  if (c.Kind == apply::ChangeKind::Env) return c.EnvName + "=" + c.After.str() + "\n";
  if (c.Label == "Codex 模型目录" && c.After.size() > kCatalogShown) {
    // Cut before a character that does not fit whole, so that the preview
    // stays readable text.
    std::string head = c.After.prefix(kCatalogShown + 1);
    size_t cut = kCatalogShown;
    while (cut > 0 && (static_cast<unsigned char>(head[cut]) & 0xC0) == 0x80) --cut;
    head.resize(cut);
    return head + "\n…（共 " + std::to_string(c.After.size()) + " 字节，省略）\n";
  }
  return c.After.str();
}

}  // namespace

void printPlan(const Writer& out, const setup::Prepared& prepared, std::string_view key, bool showKey) {
  auto masked = [&](std::string_view text) { out(api::Scrub(text, key)); };
  for (const auto& c : prepared.Changes) {
    masked("\n===== " + c.Label + "  [" + std::string(apply::ModeName(c.Mode)) + "]  " + c.Path + "\n");
    for (const auto& note : c.Notes) masked("  注意： " + note + "\n");
    if (!c.Writes()) continue;
    if (showKey) {
      out(body(c));
    } else {
      masked(body(c));
    }
  }
}

}  // namespace cli
