/*
 * Runs the conflict search against a fake system whose process variables and registry values each
 * test sets itself. The first tests call EnvConflicts with a fixed list of names and wanted
 * values, covering source order, trimming, expansion and a missing registry. The later ones check
 * the user's message, the lookup by client and the log line. Several expected texts also depend on
 * wording and variable lists in the client table, so a change there can fail tests here.
 */
#include "detect/env_conflicts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "detect/fake_system_test.hpp"

namespace detect {
namespace {

using ::testing::ElementsAre;
using testing::FakeSystem;
using ::testing::IsEmpty;

const char* const kSystemEnv = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const std::vector<std::string> kNames = {"GOOGLE_GEMINI_BASE_URL", "GEMINI_API_KEY", "GEMINI_MODEL"};
const std::map<std::string, std::string> kWanted = {{"GOOGLE_GEMINI_BASE_URL", "https://api.quelto.com"},
                                                    {"GEMINI_API_KEY", "sk-mine"},
                                                    {"GEMINI_MODEL", "gemini-2.5-pro"}};

// Value keeps the secret in clear; it is Diag that leaves it out, so code that prints Value
// directly would show the key.
TEST(EnvConflicts, KeyInUserVariablesShowsNoValue) {
  FakeSystem sys;
  sys.registry->Set("HKCU", "Environment", "GEMINI_API_KEY", "sk-other-secret");
  std::vector<EnvConflict> got = EnvConflicts(sys.MakeEnv(), kNames, kWanted);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Name, "GEMINI_API_KEY");
  EXPECT_THAT(got[0].Sources, ElementsAre("用户环境变量"));
  EXPECT_EQ(got[0].Value, "sk-other-secret");
  EXPECT_EQ(got[0].Diag(), "GEMINI_API_KEY（用户环境变量）");
}

TEST(EnvConflicts, ProcessAndSystemSourcesInOrder) {
  FakeSystem sys;
  sys.vars["GOOGLE_GEMINI_BASE_URL"] = " https://proc.example ";
  sys.registry->Set("HKLM", kSystemEnv, "GOOGLE_GEMINI_BASE_URL", "https://system.example");
  // The user variable holds exactly the wanted value, so it drops out of Sources although it is
  // set, while the sources on either side of it remain.
  sys.registry->Set("HKCU", "Environment", "GOOGLE_GEMINI_BASE_URL", "https://api.quelto.com");
  std::vector<EnvConflict> got = EnvConflicts(sys.MakeEnv(), kNames, kWanted);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_THAT(got[0].Sources, ElementsAre("当前程序的环境变量", "系统环境变量"));
  EXPECT_EQ(got[0].Value, "https://proc.example");
  EXPECT_EQ(got[0].Diag(),
            "GOOGLE_GEMINI_BASE_URL（当前程序的环境变量、系统环境变量） 值为 https://proc.example");
}

// All three places are set for every name, so a single source that skipped the comparison with the
// wanted value would show up here.
TEST(EnvConflicts, WantedValuesAreNoConflict) {
  FakeSystem sys;
  for (const auto& [name, value] : kWanted) {
    sys.vars[name] = value;
    sys.registry->Set("HKCU", "Environment", name, value);
    sys.registry->Set("HKLM", kSystemEnv, name, value);
  }
  std::vector<EnvConflict> got = EnvConflicts(sys.MakeEnv(), kNames, kWanted);
  EXPECT_THAT(got, IsEmpty());
  EXPECT_EQ(EnvConflictMessage(got), "");
}

TEST(EnvConflicts, RegistryValuesAreComparedExpanded) {
  FakeSystem sys;
  // The Env shares the fake registry by pointer, so values set after MakeEnv are still seen. The
  // vars map is copied, so variables must be set before the call.
  Env e = sys.MakeEnv();
  sys.registry->Set("HKCU", "Environment", "GEMINI_MODEL", "%USERPROFILE%\\x");
  // No USERPROFILE is put into vars, so the expected path rests on the expansion giving the Env's
  // Home.
  std::map<std::string, std::string> wanted = {{"GEMINI_MODEL", e.Home + "\\x"}};
  EXPECT_THAT(EnvConflicts(e, {"GEMINI_MODEL"}, wanted), IsEmpty());
  std::vector<EnvConflict> got = EnvConflicts(e, {"GEMINI_MODEL"}, {});
  ASSERT_EQ(got.size(), 1u) << "a name missing from the map wants the empty value";
  EXPECT_EQ(got[0].Value, e.Home + "\\x");
}

TEST(EnvConflicts, WithoutRegistryOnlyTheProcessCounts) {
  FakeSystem sys;
  sys.vars["GEMINI_MODEL"] = "other";
  sys.registry->Set("HKCU", "Environment", "GEMINI_API_KEY", "sk-other");
  Env e = sys.MakeEnv();
  // The conflicting key stays in the fake registry, but without the pointer it is out of reach,
  // which leaves the process variable as the one result.
  e.Registry = nullptr;
  std::vector<EnvConflict> got = EnvConflicts(e, kNames, kWanted);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Name, "GEMINI_MODEL");
}

TEST(EnvConflictMessage, NamesJoined) {
  // Client is left out of both initialisers and takes its default "gemini", so the two names share
  // one sentence.
  std::vector<EnvConflict> conflicts = {{"A", {"用户环境变量"}, "1"}, {"B_KEY", {"系统环境变量"}, "2"}};
  EXPECT_EQ(
      EnvConflictMessage(conflicts),
      "这台电脑的环境变量里已经设置了 A、B_KEY，Gemini CLI 会优先用环境变量里的值，本程序写入的配置不会生效。"
      "请在“系统属性 → 环境变量”里删除后重新打开终端");
}

TEST(ClientEnvConflicts, AnyCodexKeyInTheEnvironmentOverridesAuthJson) {
  FakeSystem sys;
  sys.vars["CODEX_API_KEY"] = "sk-shell";
  // This variable is set too, yet one conflict is expected: names outside the client's table row
  // are not looked at.
  sys.vars["OPENAI_API_KEY"] = "sk-ignored-by-codex";
  sys.vars["GEMINI_API_KEY"] = "sk-other";
  // With an empty map the wanted value is empty, so any non-blank value of a listed variable is a
  // conflict.
  std::vector<EnvConflict> codex = ClientEnvConflicts(sys.MakeEnv(), "codex", {});
  ASSERT_EQ(codex.size(), 1u);
  EXPECT_EQ(codex[0].Name, "CODEX_API_KEY");
  EXPECT_EQ(codex[0].Client, "codex");
  EXPECT_EQ(codex[0].Diag(), "CODEX_API_KEY（当前程序的环境变量）");
  std::vector<EnvConflict> gemini = ClientEnvConflicts(sys.MakeEnv(), "gemini", kWanted);
  ASSERT_EQ(gemini.size(), 1u);
  EXPECT_EQ(gemini[0].Name, "GEMINI_API_KEY");

  // Sentences follow the order of the vector, not of the table, so the codex conflicts are
  // appended after the gemini one.
  gemini.insert(gemini.end(), codex.begin(), codex.end());
  const std::string message = EnvConflictMessage(gemini);
  EXPECT_EQ(message,
            "这台电脑的环境变量里已经设置了 GEMINI_API_KEY，Gemini CLI "
            "会优先用环境变量里的值，本程序写入的配置不会生效。"
            "请在“系统属性 → 环境变量”里删除后重新打开终端；"
            "这台电脑的环境变量里已经设置了 CODEX_API_KEY，codex exec 会用它代替本程序写入 auth.json 的 Key，"
            "服务会拒绝请求（401）。请在“系统属性 → 环境变量”里删除后重新打开终端");
  // Every value set above starts with "sk-", so this one search covers all of them.
  EXPECT_EQ(message.find("sk-"), std::string::npos);
}

// The cases cover a lower-case name, a name with "KEY" inside another word, a value that may be
// shown, and an empty value, which adds no suffix.
TEST(EnvConflictDiag, NeverShowsValuesOfKeyNames) {
  struct Case {
    EnvConflict c;
    std::string want;
  } cases[] = {
      {{"gemini_api_key", {"用户环境变量"}, "sk-x"}, "gemini_api_key（用户环境变量）"},
      {{"MONKEY", {"用户环境变量"}, "v"}, "MONKEY（用户环境变量）"},
      {{"GEMINI_MODEL", {"用户环境变量", "系统环境变量"}, "m"},
       "GEMINI_MODEL（用户环境变量、系统环境变量） 值为 m"},
      {{"GEMINI_MODEL", {"用户环境变量"}, ""}, "GEMINI_MODEL（用户环境变量）"},
  };
  for (const Case& tc : cases) EXPECT_EQ(tc.c.Diag(), tc.want);
}

}  // namespace
}  // namespace detect
