#include "merge/claude_merge.hpp"

#include "core/settings.hpp"
#include "merge/json_render.hpp"

namespace merge {

core::Result<NotedText> MergeClaudeSettings(std::string_view text, const gen::KVList& env) {
  auto file = openSettings(text, "settings.json");
  if (!file) return core::Fail(file.error());
  jsonObject* root = file->root();
  jsonArena& arena = file->doc.arena();
  NotedText out;
  if (file->blank) root->set("$schema", stringNode(arena, core::GetSettings().claudeSettingsSchemaURL));
  bool replaced = false;
  jsonObject* block = objectMember(root, "env", replaced);
  if (replaced) out.notes.push_back("原 settings.json 的 env 不是对象，已替换");
  if (block->get("ANTHROPIC_API_KEY") != nullptr) {
    block->del("ANTHROPIC_API_KEY");
    out.notes.push_back("已移除 env 里与本配置冲突的 ANTHROPIC_API_KEY");
  }
  for (const gen::KV& kv : env) block->set(kv.Key, stringNode(arena, kv.Value));
  out.text = render(file->doc.root, file->indent);
  return out;
}

core::Result<ChangedText> MergeOnboarding(std::string_view text) {
  auto file = openSettings(text, ".claude.json");
  if (!file) return core::Fail(file.error());
  jsonObject* root = file->root();
  const jsonNode* done = root->get("hasCompletedOnboarding");
  if (done != nullptr && done->raw() == "true") return ChangedText{std::string(text), false};
  root->set("hasCompletedOnboarding", boolNode(true));
  return ChangedText{render(file->doc.root, file->indent), true};
}

}  // namespace merge
