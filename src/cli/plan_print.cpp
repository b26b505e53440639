#include "cli/plan_print.hpp"

#include <algorithm>

#include "api/key_text.hpp"
#include "core/text.hpp"

namespace cli {

namespace {

constexpr size_t kCatalogShown = 600;
// Larger bodies (a Claude Code state file grows to hundreds of megabytes)
// are cut like the catalog, at this length.
constexpr size_t kBodyShown = 64 * 1024;

// The body of a change as printed, the key masked unless `showKey`. A cut
// body keeps its first `shown` bytes, fewer where a character would be cut
// in two. Masking comes first, on a head long enough to hold every form of
// a key that begins before the cut, so no part of a key shows in clear.
std::string body(const apply::FileChange& c, std::string_view key, bool showKey) {
  auto masked = [&](std::string text) { return showKey ? text : api::Scrub(text, key); };
  if (c.Kind == apply::ChangeKind::Env) return masked(c.EnvName + "=" + c.After.str() + "\n");
  const size_t shown = c.Label == "Codex 模型目录" ? kCatalogShown : kBodyShown;
  if (c.After.size() <= shown) return masked(c.After.str());
  std::string head = masked(c.After.prefix(shown + 6 * key.size() + 8));
  size_t cut = std::min(shown, head.size());
  while (cut > 0 && cut < head.size() && (static_cast<unsigned char>(head[cut]) & 0xC0) == 0x80) --cut;
  head.resize(cut);
  return head + "\n…（共 " + std::to_string(c.After.size()) + " 字节，省略）\n";
}

}  // namespace

void printPlan(const Writer& out, const setup::Prepared& prepared, std::string_view key, bool showKey) {
  auto masked = [&](std::string_view text) { out(api::Scrub(text, key)); };
  for (const auto& c : prepared.Changes) {
    masked("\n===== " + c.Label + "  [" + std::string(apply::ModeName(c.Mode)) + "]  " + c.Path + "\n");
    for (const auto& note : c.Notes) masked("  注意： " + note + "\n");
    if (!c.Writes()) continue;
    out(body(c, key, showKey));
  }
}

}  // namespace cli
