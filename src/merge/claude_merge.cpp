#include "merge/claude_merge.hpp"

#include "core/settings.hpp"
#include "merge/json_layout.hpp"
#include "merge/json_render.hpp"

namespace merge {

core::Result<NotedText> MergeClaudeSettings(std::string_view text, const gen::KVList& env) {
  auto file = openSettings(text, "settings.json");
  if (!file) return core::Fail(file.error());
  JsonObject* root = file->root();
  JsonArena& arena = file->doc.arena();
  NotedText out;
  if (file->blank) root->set("$schema", stringNode(arena, core::GetSettings().claudeSettingsSchemaURL));
  bool replaced = false;
  JsonObject* block = objectMember(root, "env", replaced);
  if (replaced) out.notes.push_back("原 settings.json 的 env 不是对象，已替换");
  if (block->get("ANTHROPIC_API_KEY") != nullptr) {
    block->del("ANTHROPIC_API_KEY");
    out.notes.push_back("已移除 env 里与本配置冲突的 ANTHROPIC_API_KEY");
  }
  for (const gen::KV& kv : env) block->set(kv.Key, stringNode(arena, kv.Value));
  out.text = render(file->doc.root, file->indent);
  return out;
}

namespace {

constexpr std::string_view kOnboardingKey = "\"hasCompletedOnboarding\"";

// The new text through the tree; nothing when the flag is already set.
core::Result<std::optional<std::string>> onboardingByTree(std::string_view text) {
  auto file = openSettings(text, ".claude.json");
  if (!file) return core::Fail(file.error());
  JsonObject* root = file->root();
  const JsonNode* done = root->get("hasCompletedOnboarding");
  if (done != nullptr && done->raw() == "true") return std::optional<std::string>();
  root->set("hasCompletedOnboarding", boolNode(true));
  return std::optional<std::string>(render(file->doc.root, file->indent));
}

}  // namespace

core::Result<ChangedText> mergeOnboardingTree(std::string_view text) {
  auto merged = onboardingByTree(text);
  if (!merged) return core::Fail(merged.error());
  if (!*merged) return ChangedText{std::string(text), false};
  return ChangedText{std::move(**merged), true};
}

std::optional<EditedText> editOnboardingInPlace(std::string_view text, bool validUtf8) {
  auto layout = writerLayout(text, validUtf8);
  if (!layout) return std::nullopt;
  EditedText out;
  const LayoutMember* done = nullptr;
  for (const LayoutMember& m : layout->members) {
    if (m.key == kOnboardingKey) done = &m;
  }
  if (done != nullptr && text.substr(done->valueFrom, done->valueTo - done->valueFrom) == "true") return out;
  out.changed = true;
  if (done != nullptr) {
    out.edits.push_back({done->valueFrom, done->valueTo, "true"});
  } else if (layout->members.empty()) {
    out.edits.push_back({0, 2, "{\n" + layout->unit + std::string(kOnboardingKey) + ": true\n}"});
  } else {
    const size_t end = layout->members.back().valueTo;
    out.edits.push_back({end, end, ",\n" + layout->unit + std::string(kOnboardingKey) + ": true"});
  }
  // render ends the document with a line feed.
  if (!layout->finalNewline) out.edits.push_back({text.size(), text.size(), "\n"});
  return out;
}

core::Result<EditedText> EditOnboarding(std::string_view text, bool validUtf8) {
  if (auto inPlace = editOnboardingInPlace(text, validUtf8)) return std::move(*inPlace);
  auto merged = onboardingByTree(text);
  if (!merged) return core::Fail(merged.error());
  EditedText out;
  out.changed = merged->has_value();
  if (out.changed) out.edits.push_back({0, text.size(), std::move(**merged)});
  return out;
}

core::Result<ChangedText> MergeOnboarding(std::string_view text) {
  auto edited = EditOnboarding(text);
  if (!edited) return core::Fail(edited.error());
  if (!edited->changed) return ChangedText{std::string(text), false};
  return ChangedText{applyEdits(text, edited->edits), true};
}

}  // namespace merge
