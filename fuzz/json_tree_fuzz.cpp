// Reading and writing JSON must agree: whatever parses renders to a text
// that parses to the same tree (so rendering it again gives the same bytes),
// is valid UTF-8, and the merges built on the tree are idempotent. The proof
// that a text is in the writer's layout holds exactly (rendering its tree
// gives it back) and is found for every rendered text; the onboarding merge
// gives the same bytes in place as through the tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/utf.hpp"
#include "fuzz_check.hpp"
#include "merge/claude_merge.hpp"
#include "merge/desktop_merge.hpp"
#include "merge/gemini_merge.hpp"
#include "merge/json_layout.hpp"
#include "merge/json_render.hpp"
#include "merge/json_string.hpp"
#include "merge/json_tree.hpp"
#include "merge/pi_merge.hpp"

using fuzz::check;

namespace {

// Every name in the tree is in the writer's string form, or as written when
// that form cannot hold it (a lone surrogate half); every string value is
// valid UTF-8 and reads as the text it was read from.
void checkStringForms(const merge::JsonNode& n) {
  if (const merge::JsonObject* o = n.obj()) {
    for (const merge::JsonMember& m : *o) {
      check(m.key == merge::jsonLiteral(merge::unquoteJSON(m.key)) || core::HasLoneSurrogateEscape(m.key));
      checkStringForms(m.val);
    }
  } else if (const merge::JsonArray* a = n.arr()) {
    for (const merge::JsonNode& e : *a) checkStringForms(e);
  } else if (n.raw().starts_with('"')) {
    check(core::ValidUtf8(n.raw()) && core::DecodeJsonString(n.raw()).has_value());
  }
}

// When the text is taken as the writer's layout, its tree renders to it;
// and the onboarding merge in place agrees with the tree, byte for byte.
void checkInPlace(std::string_view text) {
  if (auto layout = merge::writerLayout(text)) {
    auto doc = merge::parseJSON(text);
    check(doc && doc->root.obj() != nullptr);
    check(layout->unit == merge::detectIndent(text));
    const std::string once = merge::render(doc->root, layout->unit);
    check(layout->finalNewline ? once == text : once == std::string(text) + "\n");
  }
  auto inPlace = merge::editOnboardingInPlace(text);
  if (!inPlace) return;
  auto tree = merge::mergeOnboardingTree(text);
  check(tree && tree->changed == inPlace->changed);
  if (inPlace->changed) check(merge::applyEdits(text, inPlace->edits) == tree->text);
}

void checkRoundTrip(std::string_view text) {
  checkInPlace(text);
  auto doc = merge::parseJSON(text);
  if (!doc) return;
  checkStringForms(doc->root);
  const std::string unit = merge::detectIndent(text);
  const std::string once = merge::render(doc->root, unit);
  check(core::ValidUtf8(once));
  check(!once.empty() && once.back() == '\n');
  auto again = merge::parseJSON(once);
  check(again.has_value());
  check(merge::render(again->root, unit) == once);
  // A rendered object is in the layout by construction; the proof must see
  // that, or large files would lose the fast way for nothing.
  if (doc->root.obj() != nullptr) {
    check(merge::writerLayout(once).has_value());
    checkInPlace(once);
    checkInPlace(std::string_view(once).substr(0, once.size() - 1));
  }
}

// The tree of `text` without the root member `owned`, rendered: what a
// merge that owns only that member must leave exactly as it was.
std::string without(std::string_view text, std::string_view owned) {
  auto doc = merge::parseJSON(text);
  check(doc && doc->root.obj() != nullptr);
  doc->root.obj()->del(owned);
  return merge::render(doc->root, "  ");
}

void checkMerges(std::string_view text) {
  if (auto a = merge::MergeOnboarding(text)) {
    check(core::ValidUtf8(a->text) || !a->changed);
    auto b = merge::MergeOnboarding(a->text);
    check(b && !b->changed && b->text == a->text);
    if (a->changed && !merge::parseObject(text, "x")->blank) {
      check(without(a->text, "hasCompletedOnboarding") == without(text, "hasCompletedOnboarding"));
    }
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
  gen::PiModel model{"m", "m", true, {"text"}, 1, 2};
  if (auto a = merge::MergePiModels(text, "n", "u", "api", "k", {model})) {
    auto b = merge::MergePiModels(a->text, "n", "u", "api", "k", {model});
    check(b && b->text == a->text && b->notes.empty());
  }
  if (auto a = merge::MergePiSettings(text, "m")) {
    auto b = merge::MergePiSettings(a->result.text, "m");
    check(b && !b->result.changed && b->result.text == a->result.text);
  }
  if (auto a = merge::MergeDesktopProfile(text, "https://gw.test", "k")) {
    check(merge::MergeDesktopProfile(*a, "https://gw.test", "k") == *a);
  }
  if (auto a = merge::MergeDesktopMeta(text, "id", "name")) {
    check(merge::MergeDesktopMeta(*a, "id", "name") == *a);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::inputText(data, size);
  checkRoundTrip(text);
  checkMerges(text);
  return 0;
}
