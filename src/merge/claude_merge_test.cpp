#include "merge/claude_merge.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.hpp"
#include "merge/json_tree.hpp"

namespace merge {
namespace {

const gen::KVList kEnv = {
    {"ANTHROPIC_BASE_URL", "https://api.example.test"},
    {"ANTHROPIC_AUTH_TOKEN", "sk-a&b<c>"},
    {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
    {"CLAUDE_CODE_ATTRIBUTION_HEADER", "0"},
};

// A user's settings.json in the writer's own layout, so that every byte
// outside "env" must come back unchanged.
const char* kUserSettings = R"json({
  "$schema": "https://json.schemastore.org/claude-code-settings.json",
  "model": "opus",
  "permissions": {
    "allow": [
      "Bash(npm run lint)",
      "Read(~/.zshrc)"
    ],
    "deny": [
      "Read(./.env)",
      "WebFetch"
    ],
    "defaultMode": "acceptEdits"
  },
  "env": {
    "ANTHROPIC_AUTH_TOKEN": "old-token",
    "MY_TEAM_FLAG": "on",
    "ANTHROPIC_API_KEY": "sk-ant-old",
    "HTTPS_PROXY": "http://127.0.0.1:7890"
  },
  "hooks": {
    "PreToolUse": [
      {
        "matcher": "Bash",
        "hooks": [
          {
            "type": "command",
            "command": "jq -r '.tool_input.command' >> ~/.claude/bash-log.txt",
            "timeout": 30.0
          }
        ]
      }
    ],
    "Stop": []
  },
  "statusLine": {
    "type": "command",
    "command": "printf '\u001b[2m%s\u001b[0m' \"$(git branch --show-current)\"",
    "padding": 0
  },
  "cleanupPeriodDays": 1e2,
  "feedbackSurveyState": {},
  "spinnerTipsEnabled": false,
  "note": "中文备注 <ok> & \"quoted\""
}
)json";

TEST(MergeClaudeSettings, KeepsEverythingThatIsNotOursByteForByte) {
  auto merged = MergeClaudeSettings(kUserSettings, kEnv);
  ASSERT_TRUE(merged) << merged.error().Message();
  std::string want = kUserSettings;
  const std::string oldEnv = R"json(  "env": {
    "ANTHROPIC_AUTH_TOKEN": "old-token",
    "MY_TEAM_FLAG": "on",
    "ANTHROPIC_API_KEY": "sk-ant-old",
    "HTTPS_PROXY": "http://127.0.0.1:7890"
  },)json";
  const std::string newEnv = R"json(  "env": {
    "ANTHROPIC_AUTH_TOKEN": "sk-a&b<c>",
    "MY_TEAM_FLAG": "on",
    "HTTPS_PROXY": "http://127.0.0.1:7890",
    "ANTHROPIC_BASE_URL": "https://api.example.test",
    "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC": "1",
    "CLAUDE_CODE_ATTRIBUTION_HEADER": "0"
  },)json";
  ASSERT_NE(want.find(oldEnv), std::string::npos);
  want.replace(want.find(oldEnv), oldEnv.size(), newEnv);
  EXPECT_EQ(merged->text, want);
  EXPECT_EQ(merged->notes, (std::vector<std::string>{"已移除 env 里与本配置冲突的 ANTHROPIC_API_KEY"}));

  // Merging our own output again changes nothing.
  auto again = MergeClaudeSettings(merged->text, kEnv);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text, merged->text);
  EXPECT_TRUE(again->notes.empty());
}

TEST(MergeClaudeSettings, NewFileGetsSchemaThenEnv) {
  for (const char* blank : {"", "  \n"}) {
    auto merged = MergeClaudeSettings(blank, kEnv);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->text, "{\n  \"$schema\": \"" + core::GetSettings().claudeSettingsSchemaURL +
                                "\",\n"
                                "  \"env\": {\n"
                                "    \"ANTHROPIC_BASE_URL\": \"https://api.example.test\",\n"
                                "    \"ANTHROPIC_AUTH_TOKEN\": \"sk-a&b<c>\",\n"
                                "    \"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC\": \"1\",\n"
                                "    \"CLAUDE_CODE_ATTRIBUTION_HEADER\": \"0\"\n"
                                "  }\n"
                                "}\n");
    EXPECT_TRUE(merged->notes.empty());
  }
  // An existing empty object is not a new file: no "$schema".
  auto obj = MergeClaudeSettings("{}", {{"A", "1"}});
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->text, "{\n  \"env\": {\n    \"A\": \"1\"\n  }\n}\n");
}

TEST(MergeClaudeSettings, EnvThatIsNotAnObjectIsReplacedInItsPlace) {
  auto merged = MergeClaudeSettings("{\n\t\"a\": 1,\n\t\"env\": \"x\",\n\t\"z\": [1]\n}\n", {{"K", "v"}});
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->text,
            "{\n\t\"a\": 1,\n\t\"env\": {\n\t\t\"K\": \"v\"\n\t},\n\t\"z\": [\n\t\t1\n\t]\n}\n");
  EXPECT_EQ(merged->notes, (std::vector<std::string>{"原 settings.json 的 env 不是对象，已替换"}));

  auto both = MergeClaudeSettings(R"({"env":null})", {{"K", "v"}});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->notes.size(), 1u);
}

TEST(MergeOnboarding, SetsTheFlagOnceAndThenReturnsThePresentText) {
  // Compact, odd spacing: left as it is when nothing changes.
  const std::string done = "{ \"hasCompletedOnboarding\" : true ,\"projects\":{}}";
  auto same = MergeOnboarding(done);
  ASSERT_TRUE(same);
  EXPECT_FALSE(same->changed);
  EXPECT_EQ(same->text, done);

  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", "{\n  \"hasCompletedOnboarding\": true\n}\n"},
      {"{\n    \"hasCompletedOnboarding\": false,\n    \"n\": 1\n}",
       "{\n    \"hasCompletedOnboarding\": true,\n    \"n\": 1\n}\n"},
      {R"({"a":1,"hasCompletedOnboarding":"true"})",
       "{\n  \"a\": 1,\n  \"hasCompletedOnboarding\": true\n}\n"},
      {R"({"numStartups":12})", "{\n  \"numStartups\": 12,\n  \"hasCompletedOnboarding\": true\n}\n"},
  };
  for (const Case& c : cases) {
    auto r = MergeOnboarding(c.in);
    ASSERT_TRUE(r) << c.in;
    EXPECT_TRUE(r->changed);
    EXPECT_EQ(r->text, c.out);
    auto again = MergeOnboarding(r->text);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->changed);
    EXPECT_EQ(again->text, r->text);
  }
}

TEST(ClaudeMerges, ReportInvalidJSONWithTheFileNameAndTopLevelBare) {
  auto bad = MergeClaudeSettings("{\"a\":1,}", kEnv);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "原 settings.json 不是合法的 JSON：JSON 语法错误：第 1 行第 7 列有多余的逗号");
  auto state = MergeOnboarding("{\"a\" 1}");
  ASSERT_FALSE(state);
  EXPECT_TRUE(state.error().Message().starts_with("原 .claude.json 不是合法的 JSON：JSON 语法错误："));

  for (const char* top : {"[]", "\"x\"", "null"}) {
    auto a = MergeClaudeSettings(top, kEnv);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().Message(), "JSON 顶层不是对象");
    EXPECT_TRUE(a.error().Is(ErrJSONTopLevelNotObject()));
    auto b = MergeOnboarding(top);
    ASSERT_FALSE(b);
    EXPECT_TRUE(b.error().Is(ErrJSONTopLevelNotObject()));
  }
}

}  // namespace
}  // namespace merge
