/*
 * Prepares real plans offline and runs PlanReminders on them with a made-up environment and a
 * made-up Codex version. The variables come from the fixture's map instead of the process, so the
 * tests do not depend on the machine they run on. Each test sets the map, prepares a plan, then
 * checks the conflicts, the version result and the notes left on the changes.
 */
#include "setup/reminders.hpp"

#include <gtest/gtest.h>

#include <map>

#include "testsupport/temp_dir.hpp"

namespace setup {
namespace {

constexpr const char* kKey = "sk-reminders-test-0123456789";
// Differs from kKey so that a search for it finds only a leaked variable value, not the key the
// plan writes itself.
constexpr const char* kCodexKey = "sk-codex-from-environment-9876";
// The full sentence noteCodexConflicts builds when CODEX_API_KEY is the only Codex variable set.
const char kAuthNote[] =
    "环境变量里设置了 CODEX_API_KEY，codex exec 会用它代替这里的 Key；请删除这个环境变量后重新打开终端";

class RemindersTest : public ::testing::Test {
 protected:
  void SetUp() override { env.Home = home.Str(); }

  // A plan of `clients` for a group of `platform`, with a catalog whose
  // model needs Codex 0.60.0.
  Prepared prepared(std::vector<std::string> clients, std::string platform = "gemini") {
    Choice c;
    c.Key = kKey;
    c.Platform = std::move(platform);
    c.BaseURL = "https://relay.example/v1";
    c.Clients = std::move(clients);
    c.GeminiModel = "gemini-2.5-pro";
    c.GeminiModels = std::vector<std::string>{"gemini-2.5-pro"};
    // Giving the catalog lets Prepare run with a null client below, even when Codex is picked.
    c.Catalog = *gen::ParseCatalogResponse(
        R"({"models":[{"slug":"gemini-2.5-pro","minimal_client_version":"0.60.0"}]})");
    auto p = Prepare(core::Context::Background(), nullptr, env, c);
    EXPECT_TRUE(p.has_value()) << p.error().Message();
    // After a failed expectation the test goes on with an empty plan instead of reading a missing
    // value.
    return p ? std::move(*p) : Prepared{};
  }

  detect::Env system() const {
    detect::Env d;
    d.Home = env.Home;
    // Reads vars through the fixture at each call, so the returned Env must not outlive it. A name
    // not in the map gives an empty string.
    d.Getenv = [this](const std::string& name) {
      auto it = vars.find(name);
      return it == vars.end() ? std::string() : it->second;
    };
    return d;
  }

  static std::vector<detect::ClientInfo> codexCLI(std::string version) {
    detect::ClientInfo c;
    c.ID = "codex";
    c.Installed = true;
    c.Executable = "/usr/bin/codex";
    c.Version = std::move(version);
    return {c};
  }

  // The first change of that client whose path ends in file, or null; the pointer leads into
  // p.Changes and is valid only while that vector is unchanged.
  static const apply::FileChange* change(const Prepared& p, std::string_view client, std::string_view file) {
    for (const auto& c : p.Changes) {
      if (c.Client == client && c.Path.ends_with(file)) return &c;
    }
    return nullptr;
  }

  testsupport::TempDir home;
  apply::Env env;
  std::map<std::string, std::string> vars;
};

TEST_F(RemindersTest, ConflictsGeminiFirstWithAnOldCodex) {
  // Three variables but two conflicts: GEMINI_MODEL differs from the plan's gemini-2.5-pro,
  // GEMINI_API_KEY equals its key, and CODEX_API_KEY counts whatever its value.
  vars = {{"CODEX_API_KEY", kCodexKey}, {"GEMINI_MODEL", "gemini-other"}, {"GEMINI_API_KEY", kKey}};
  Prepared p = prepared({"gemini", "codex"});
  Reminders r = PlanReminders(p, system(), codexCLI("codex-cli 0.50.0"));

  ASSERT_EQ(r.Conflicts.size(), 2u);
  EXPECT_EQ(r.Conflicts[0].Name, "GEMINI_MODEL");  // the same key as ours is no conflict
  EXPECT_EQ(r.Conflicts[0].Client, "gemini");
  EXPECT_EQ(r.Conflicts[1].Name, "CODEX_API_KEY");
  EXPECT_EQ(r.Conflicts[1].Client, "codex");
  EXPECT_NE(r.EnvWarning.find("CODEX_API_KEY"), std::string::npos);
  // The warning may name the variable but must not show what it holds.
  EXPECT_EQ(r.EnvWarning.find(kCodexKey), std::string::npos);

  ASSERT_TRUE(r.CodexCheck.has_value());
  EXPECT_EQ(r.CodexCheck->CLIVersion, "codex-cli 0.50.0");
  // Codex 0.50.0 is below the 0.60.0 the catalog's only model asks for, so there is a warning and
  // that model is listed as hidden.
  EXPECT_FALSE(r.CodexCheck->Warning.empty());
  EXPECT_EQ(r.CodexCheck->HiddenModels, std::vector<std::string>{"gemini-2.5-pro"});
}

// Codex takes the variable before its auth.json: that change, and no other,
// names it (never its value).
TEST_F(RemindersTest, CodexVariablesAreNotedOnAuthJsonOnly) {
  vars = {{"CODEX_API_KEY", kCodexKey}};
  Prepared p = prepared({"codex"}, "openai");
  // No client is detected here; the note depends on the plan and the variables alone.
  PlanReminders(p, system(), {});
  const auto* auth = change(p, "codex", "auth.json");
  ASSERT_NE(auth, nullptr);
  ASSERT_FALSE(auth->Notes.empty());
  // The note is appended, so it stands after any that planning left on the change.
  EXPECT_EQ(auth->Notes.back(), kAuthNote);
  for (const auto& c : p.Changes) {
    for (const auto& n : c.Notes) EXPECT_EQ(n.find(kCodexKey), std::string::npos) << c.Path;
    // Compares addresses, which works because auth points into this same vector.
    if (&c == auth) continue;
    for (const auto& n : c.Notes) EXPECT_EQ(n.find("CODEX_API_KEY"), std::string::npos) << c.Path;
  }
}

// Which reminders a plan has depends on the clients it configures, never on
// what the system holds for the others.
TEST_F(RemindersTest, OnlyThePlannedClientsAreChecked) {
  vars = {{"CODEX_API_KEY", kCodexKey}, {"GEMINI_MODEL", "gemini-other"}};
  struct Case {
    std::vector<std::string> clients;
    std::vector<std::string> conflicts;
    bool codexCheck;
  };
  // Both variables are set in every case, so a conflict missing from a row is due to the plan's
  // clients. The choice always carries a catalog too, but only generateCodex keeps it in the plan,
  // hence a version check for codex alone.
  const Case cases[] = {
      {{"antigravity"}, {}, false},
      {{"gemini"}, {"GEMINI_MODEL"}, false},
      {{"codex"}, {"CODEX_API_KEY"}, true},
  };
  for (const auto& c : cases) {
    Prepared p = prepared(c.clients);
    Reminders r = PlanReminders(p, system(), codexCLI("codex-cli 0.50.0"));
    std::vector<std::string> names;
    for (const auto& conflict : r.Conflicts) names.push_back(conflict.Name);
    EXPECT_EQ(names, c.conflicts) << c.clients[0];
    // The warning text must be empty exactly when there are no conflicts.
    EXPECT_EQ(r.EnvWarning.empty(), c.conflicts.empty()) << c.clients[0];
    EXPECT_EQ(r.CodexCheck.has_value(), c.codexCheck) << c.clients[0];
  }
}

TEST_F(RemindersTest, NothingSetAndANewCodexRemindOfNothing) {
  Prepared p = prepared({"gemini", "codex"});
  // A copy taken beforehand, since PlanReminders writes into the plan it gets.
  const Prepared before = p;
  Reminders r = PlanReminders(p, system(), codexCLI("codex-cli 0.61.0"));
  EXPECT_TRUE(r.Conflicts.empty());
  EXPECT_TRUE(r.EnvWarning.empty());
  ASSERT_TRUE(r.CodexCheck.has_value());
  // 0.61.0 meets the required 0.60.0: the check still has a result, but one without a warning.
  EXPECT_TRUE(r.CodexCheck->Warning.empty());
  ASSERT_EQ(p.Changes.size(), before.Changes.size());
  // With no Codex variable set, noteCodexConflicts returns early and the notes stay as planned.
  for (size_t i = 0; i < p.Changes.size(); ++i) EXPECT_EQ(p.Changes[i].Notes, before.Changes[i].Notes);
}

}  // namespace
}  // namespace setup
