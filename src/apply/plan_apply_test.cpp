// The planner and the writer together: what is planned is what gets written,
// and a restore brings back exactly what was there before.
#include <gtest/gtest.h>

#include "apply/apply.hpp"
#include "apply/apply_fakes_test.hpp"
#include "apply/plan.hpp"
#include "apply/restore.hpp"
#include "gen/catalog.hpp"

namespace apply {
namespace {

// Runs the whole cycle on a temporary home: seed files and a variable, plan, apply, plan again,
// restore. Codex and Claude settings exist beforehand, while the login file, the state file and
// one variable do not, so restore is checked both for bringing content back and for removing what
// was added.
TEST(PlanApplyRestore, WritesThePlanAndRestoresTheUsersFilesAndVariables) {
  testsupport::TempDir home;
  Env env;
  env.Home = home.Str();
  auto store = std::make_shared<testing::RecordingStore>();
  env.UserEnv = store;
  // Gives restore an old value to bring back. AGY_LLM_GATEWAY_API_KEY stays unset, so restore has
  // to remove that one instead.
  ASSERT_TRUE(store->Set("AGY_LLM_GATEWAY_URL", "https://old.example.test").has_value());

  const std::string toml = "# my settings\nmodel = \"o3\"\n\n[mcp_servers.docs]\ncommand = \"docs-server\"\n";
  const std::string settings = "{\n    \"hooks\": {\"Stop\": []},\n    \"env\": {\"MY_VAR\": \"1\"}\n}\n";
  // TempDir takes paths relative to its root, so the home prefix and the separator after it are
  // cut off: with home "/t/h", "/t/h/a/b" becomes "a/b". The path must lie below the home folder.
  auto rel = [&](const std::string& abs) { return abs.substr(env.Home.size() + 1); };
  home.Write(rel(env.CodexConfigPath()), toml);
  home.Write(rel(env.ClaudeSettingsPath()), settings);

  gen::Inputs in;
  in.Key = "sk-plan-apply-0123456789";
  in.BaseURL = "https://api.example.test/v1";
  in.Platform = "openai";
  in.CatalogPath = env.CodexCatalogPath();
  in.Catalog = *gen::ParseCatalogResponse(R"({"models":[{"slug":"gpt-5.1-codex"}]})");
  auto planned =
      Plan(env, {gen::GenerateCodex(in), gen::GenerateClaude(in), gen::GenerateAntigravity(in)}, true);
  ASSERT_TRUE(planned.has_value()) << planned.error().Message();

  auto result = Apply(env, *planned, "0.1.7", std::chrono::system_clock::now());
  ASSERT_TRUE(result.has_value()) << result.error().Message();
  for (const auto& c : *planned) {
    // A change that does not write is passed over, as its After need not match the disk.
    if (!c.Writes()) continue;
    if (c.Kind == ChangeKind::Env) {
      EXPECT_EQ(store->Get(c.EnvName)->value, c.After);
    } else {
      EXPECT_EQ(home.Read(rel(c.Path)), c.After) << c.Path;
    }
  }
  std::string merged = home.Read(rel(env.CodexConfigPath()));
  EXPECT_NE(merged.find("# my settings\n"), std::string::npos);
  EXPECT_NE(merged.find("[mcp_servers.docs]\ncommand = \"docs-server\"\n"), std::string::npos);

  // Planning again over what was written changes nothing.
  auto again =
      Plan(env, {gen::GenerateCodex(in), gen::GenerateClaude(in), gen::GenerateAntigravity(in)}, true);
  ASSERT_TRUE(again.has_value());
  for (const auto& c : *again) EXPECT_EQ(c.Mode, Mode::Unchanged) << c.Label;

  auto restored = Restore(env);
  ASSERT_TRUE(restored.has_value()) << restored.error().Message();
  EXPECT_EQ(home.Read(rel(env.CodexConfigPath())), toml);
  EXPECT_EQ(home.Read(rel(env.ClaudeSettingsPath())), settings);
  // Neither file was there before Apply, so restoring means deleting them, not leaving them empty.
  EXPECT_FALSE(home.Exists(rel(env.CodexAuthPath())));
  EXPECT_FALSE(home.Exists(rel(env.ClaudeStatePath())));
  EXPECT_EQ(store->Get("AGY_LLM_GATEWAY_URL")->value, "https://old.example.test");
  EXPECT_FALSE(store->Get("AGY_LLM_GATEWAY_API_KEY")->present);
}

}  // namespace
}  // namespace apply
