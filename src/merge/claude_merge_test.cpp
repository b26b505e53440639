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
      // History as JavaScript writes a cut emoji: the lone half stays as written.
      {R"({"history":[{"display":"deploy \ud83d"},{"display":"\ude00\ud83d"}],"hasCompletedOnboarding":false})",
       "{\n  \"history\": [\n    {\n      \"display\": \"deploy \\ud83d\"\n    },\n    {\n      \"display\": "
       "\"\\ude00\\ud83d\"\n    }\n  ],\n  \"hasCompletedOnboarding\": true\n}\n"},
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

// Each text goes both ways; the in-place edit must be taken exactly where
// the text is provably the writer's own layout, and must then give the very
// bytes of the tree.
TEST(EditOnboarding, EditsInPlaceOnlyWhereTheTreeWouldGiveTheSameBytes) {
  struct Case {
    const char* name;
    std::string in;
    bool inPlace;
  } cases[] = {
      {"two spaces, flag false",
       "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"hasCompletedOnboarding\": false,\n  \"z\": null\n}\n", true},
      {"four spaces, flag missing", "{\n    \"a\": {\n        \"b\": \"x\"\n    }\n}\n", true},
      {"tab, flag an object", "{\n\t\"hasCompletedOnboarding\": {\n\t\t\"x\": 1\n\t},\n\t\"b\": []\n}\n",
       true},
      {"no final line feed", "{\n  \"n\": 1\n}", true},
      {"flag already true", "{\n  \"hasCompletedOnboarding\": true\n}\n", true},
      {"flag the string true", "{\n  \"hasCompletedOnboarding\": \"true\"\n}\n", true},
      {"empty object", "{}", true},
      {"empty object, line feed", "{}\n", true},
      {"numbers as written",
       "{\n  \"n\": [\n    1.50,\n    -0,\n    1e3,\n    2E+3,\n    12345678901234567890123\n  ]\n}\n", true},
      {"escapes of the writer",
       "{\n  \"s\": \"q\\\" b\\\\ \\b\\f\\n\\r\\t \\u001f \\u2028 <&> \xC3\xA9\"\n}\n", true},
      // String values are kept as written, however they are escaped.
      {"escaped slash", "{\n  \"s\": \"a\\/b\"\n}\n", true},
      {"escaped e acute", "{\n  \"s\": \"caf\\u00e9\"\n}\n", true},
      {"upper-case control escape", "{\n  \"s\": \"\\u001F\"\n}\n", true},
      {"escaped line feed as \\u", "{\n  \"s\": \"\\u000a\"\n}\n", true},
      {"raw line separator", "{\n  \"s\": \"a\xE2\x80\xA8z\"\n}\n", true},
      {"lone surrogate half", "{\n  \"s\": \"deploy \\ud83d\"\n}\n", true},
      // Names take the writer's form, unless it cannot hold them.
      {"escaped name", "{\n  \"caf\\u00e9\": 1\n}\n", false},
      {"name with a lone surrogate half", "{\n  \"\\ud83d\": 1\n}\n", true},
      {"bad escape", "{\n  \"s\": \"\\x\"\n}\n", false},
      {"invalid UTF-8", "{\n  \"s\": \"\xC3(\"\n}\n", false},
      {"duplicate names", "{\n  \"hasCompletedOnboarding\": true,\n  \"hasCompletedOnboarding\": false\n}\n",
       false},
      {"duplicate names, many members",
       [] {
         std::string t = "{\n";
         for (int i = 0; i < 40; ++i) t += "  \"k" + std::to_string(i) + "\": " + std::to_string(i) + ",\n";
         return t + "  \"k3\": 0\n}\n";
       }(),
       false},
      {"CRLF line ends", "{\r\n  \"n\": 1\r\n}\r\n", false},
      {"byte-order mark", "\xEF\xBB\xBF{\n  \"n\": 1\n}\n", false},
      {"compact", "{\"n\":1}", false},
      {"blank after the root", "{\n  \"n\": 1\n}\n\n", false},
      {"space before a colon", "{\n  \"n\" : 1\n}\n", false},
      {"deeper unit inside", "{\n  \"a\": {\n     \"b\": 1\n  }\n}\n", false},
      {"empty object on two lines", "{\n  \"a\": {\n  }\n}\n", false},
      {"one-space unit", "{\n \"n\": 1\n}\n", false},
      {"leading zero", "{\n  \"n\": 01\n}\n", false},
      {"trailing comma", "{\n  \"n\": 1,\n}\n", false},
      {"top-level array", "[\n  1\n]\n", false},
      {"blank", "", false},
  };
  for (const Case& c : cases) {
    auto inPlace = editOnboardingInPlace(c.in);
    EXPECT_EQ(inPlace.has_value(), c.inPlace) << c.name;
    auto tree = mergeOnboardingTree(c.in);
    auto edited = EditOnboarding(c.in);
    ASSERT_EQ(edited.has_value(), tree.has_value()) << c.name;
    if (!tree) {
      EXPECT_EQ(edited.error().Message(), tree.error().Message()) << c.name;
      continue;
    }
    EXPECT_EQ(edited->changed, tree->changed) << c.name;
    EXPECT_EQ(edited->changed ? applyEdits(c.in, edited->edits) : c.in, tree->text) << c.name;
    if (!inPlace) continue;
    // In place, the edits are small: the file itself is never copied.
    for (const TextEdit& e : inPlace->edits) EXPECT_LT(e.insert.size(), 40u) << c.name;
    EXPECT_EQ(*inPlace, *edited) << c.name;
  }
}

// A deeply nested text is refused in place at the same depth as reading
// refuses it, so both ways report the same error.
TEST(EditOnboarding, NestingBeyondTheLimitFallsBackToTheReadersError) {
  // `depth` objects, each but the last holding the next.
  auto nested = [](size_t depth) {
    auto indent = [](size_t level) { return std::string(2 * level, ' '); };
    std::string t = "{\n";
    for (size_t level = 1; level < depth; ++level) t += indent(level) + "\"a\": {\n";
    t += indent(depth) + "\"b\": 1\n";
    for (size_t level = depth - 1; level >= 1; --level) t += indent(level) + "}\n";
    return t + "}\n";
  };
  EXPECT_TRUE(editOnboardingInPlace(nested(kMaxJSONDepth)).has_value());
  EXPECT_FALSE(editOnboardingInPlace(nested(kMaxJSONDepth + 1)).has_value());
  EXPECT_FALSE(EditOnboarding(nested(kMaxJSONDepth + 1)).has_value());
}

TEST(ClaudeMerges, ReportInvalidJSONWithTheFileNameAndTopLevelBare) {
  auto bad = MergeClaudeSettings("{\"a\":1,}", kEnv);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(),
            "原 settings.json 不是合法的 JSON：JSON 语法错误：第 1 行第 7 列有多余的逗号");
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
