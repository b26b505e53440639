#include "merge/desktop_merge.hpp"

#include "gen/claude.hpp"
#include "merge/json_render.hpp"
#include "merge/json_string.hpp"

namespace merge {

core::Result<std::string> MergeDeploymentMode(std::string_view text) {
  auto file = parseObject(text, "claude_desktop_config.json");
  if (!file) return core::Fail(file.error());
  file->root()->set("deploymentMode", stringNode(file->doc.arena(), "3p"));
  return render(file->doc.root, file->indent);
}

std::vector<SeedMember> desktopProfileSeed(JsonArena& arena) {
  JsonNode hosts = newArray(arena);
  hosts.arr()->push_back(stringNode(arena, "*"));
  return {{"coworkEgressAllowedHosts", hosts}, {"disableDeploymentModeChooser", boolNode(true)}};
}

core::Result<std::string> MergeDesktopProfile(std::string_view text, std::string_view baseURL,
                                              std::string_view apiKey) {
  auto file = parseObject(text, "桌面版网关配置");
  if (!file) return core::Fail(file.error());
  JsonObject* root = file->root();
  JsonArena& arena = file->doc.arena();
  const bool fresh = root->empty();
  const std::vector<SeedMember> seed = desktopProfileSeed(arena);
  if (fresh) {
    for (const SeedMember& m : seed) root->set(m.name, m.value);
  }
  root->del("inferenceModels");
  root->del("modelDiscoveryEnabled");
  for (const gen::KV& kv : gen::ProfileKeys(gen::DesktopOutput{std::string(baseURL), std::string(apiKey)})) {
    root->set(kv.Key, stringNode(arena, kv.Value));
  }
  if (fresh) {
    root->sortByName();
  } else {
    for (const SeedMember& m : seed) {
      if (root->get(m.name) == nullptr) root->set(m.name, m.value);
    }
  }
  return render(file->doc.root, file->indent);
}

core::Result<std::string> MergeDesktopMeta(std::string_view text, std::string_view id,
                                           std::string_view name) {
  auto file = parseObject(text, "_meta.json");
  if (!file) return core::Fail(file.error());
  JsonObject* root = file->root();
  JsonArena& arena = file->doc.arena();
  if (root->get("entries") == nullptr) root->set("entries", newArray(arena));
  JsonArray* entries = root->get("entries")->arr();
  if (entries == nullptr) return core::Fail("_meta.json 的 entries 不是数组");
  const std::string idForm = jsonLiteral(id);
  JsonObject* entry = nullptr;
  for (JsonNode& e : *entries) {
    JsonObject* o = e.obj();
    const JsonNode* entryID = o ? o->get("id") : nullptr;
    if (entryID != nullptr && writerForm(entryID->raw()) == idForm) {
      entry = o;
      break;
    }
  }
  if (entry == nullptr) {
    JsonNode fresh = newObject(arena);
    fresh.obj()->set("id", stringNode(arena, id));
    entries->push_back(fresh);
    entry = fresh.obj();
  }
  entry->set("name", stringNode(arena, name));
  root->set("appliedId", stringNode(arena, id));
  return render(file->doc.root, file->indent);
}

}  // namespace merge
