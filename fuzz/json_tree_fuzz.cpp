// Reading and writing JSON must agree: whatever parses renders to a text
// that parses to the same tree (so rendering it again gives the same bytes),
// is valid UTF-8, and the merges built on the tree are idempotent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/utf.hpp"
#include "merge/claude_merge.hpp"
#include "merge/gemini_merge.hpp"
#include "merge/json_render.hpp"
#include "merge/json_tree.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkRoundTrip(std::string_view text) {
  auto doc = merge::parseJSON(text);
  if (!doc) return;
  const std::string unit = merge::detectIndent(text);
  const std::string once = merge::render(doc->root, unit);
  check(core::ValidUtf8(once));
  check(!once.empty() && once.back() == '\n');
  auto again = merge::parseJSON(once);
  check(again.has_value());
  check(merge::render(again->root, unit) == once);
}

void checkMerges(std::string_view text) {
  if (auto a = merge::MergeOnboarding(text)) {
    check(core::ValidUtf8(a->text) || !a->changed);
    auto b = merge::MergeOnboarding(a->text);
    check(b && !b->changed && b->text == a->text);
  }
  if (auto a = merge::MergeClaudeSettings(text, {{"ANTHROPIC_BASE_URL", "https://x.test"}, {"K", "v"}})) {
    check(core::ValidUtf8(a->text));
    auto b = merge::MergeClaudeSettings(a->text, {{"ANTHROPIC_BASE_URL", "https://x.test"}, {"K", "v"}});
    check(b && b->text == a->text && b->notes.empty());
  }
  if (auto a = merge::MergeGeminiSettings(text)) {
    auto b = merge::MergeGeminiSettings(a->text);
    check(b && !b->changed && b->text == a->text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  checkRoundTrip(text);
  checkMerges(text);
  return 0;
}
