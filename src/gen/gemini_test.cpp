#include "gen/gemini.hpp"

#include <gtest/gtest.h>

#include "gen/antigravity.hpp"
#include "gen/pi.hpp"

namespace gen {
namespace {

TEST(GeminiRules, RankParsesVersionTierAndPreview) {
  struct Case {
    std::string model;
    int major, minor, tier;
    bool preview;
  } cases[] = {
      {"gemini-2.5-pro", 2, 5, 0, false},
      {"gemini-3-flash-preview", 3, 0, 1, true},
      {"gemini-2.5-flash-lite", 2, 5, 2, false},
      {"gemini-2.5-lite-flash", 2, 5, 2, false},  // flash never lowers lite
      {"gemini-pro", -1, -1, 0, false},
      {"gemini", -1, -1, 0, false},
      {"gemini-2.x-pro", -1, -1, 0, false},
      {"gemini-2.-pro", -1, -1, 0, false},
      {"Gemini-4-Neon-Exp-0827", 4, 0, 0, true},
      {"gemini-2.0-flash-experimental", 2, 0, 1, true},
  };
  for (const auto& c : cases) {
    GeminiRank r = rankGemini(c.model);
    EXPECT_EQ(r.major, c.major) << c.model;
    EXPECT_EQ(r.minor, c.minor) << c.model;
    EXPECT_EQ(r.tier, c.tier) << c.model;
    EXPECT_EQ(r.preview, c.preview) << c.model;
  }
}

// Rows with equal ranks appear in both orders ("-a" first, then "-b" first) to show that input
// order breaks the tie and not the spelling. An unreadable version loses even to an old lite
// model, since -1 is less than 1.
TEST(GeminiRules, DefaultModelPrefersVersionThenTierThenStable) {
  struct Case {
    std::vector<std::string> models;
    std::string want;
  } cases[] = {
      {{"gemini-2.5-flash", "gemini-3-pro-preview", "gemini-2.5-pro"}, "gemini-3-pro-preview"},
      {{"gemini-2.5-flash", "gemini-2.5-pro"}, "gemini-2.5-pro"},
      {{"gemini-2.5-pro-preview", "gemini-2.5-pro"}, "gemini-2.5-pro"},
      {{"gemini-2.10-pro", "gemini-2.9-pro"}, "gemini-2.10-pro"},  // minor compared as a number
      {{"gemini-2.5-pro-a", "gemini-2.5-pro-b"}, "gemini-2.5-pro-a"},
      {{"gemini-2.5-pro-b", "gemini-2.5-pro-a"}, "gemini-2.5-pro-b"},
      {{"gemini-pro", "gemini-1.0-flash-lite"}, "gemini-1.0-flash-lite"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultGeminiModel(c.models), c.want) << c.want;
}

TEST(GeminiRules, ChatModelsFilterKindsAndDuplicates) {
  // The padded first name and the later plain "gemini-2.5-pro" become one entry, which shows that
  // trimming comes before the duplicate check. "gpt-5" has no non-chat word, so the family check
  // is what removes it.
  EXPECT_EQ(GeminiChatModels({" gemini-2.5-pro ", "gemini-2.5-flash-image", "gemini-embedding-001",
                              "gemini-2.5-pro", "gpt-5", "imagen-4", "gemini-live-2.5", "gemini-3-pro"}),
            (std::vector<std::string>{"gemini-2.5-pro", "gemini-3-pro"}));
  EXPECT_TRUE(GeminiChatModels({}).empty());
}

// The upper-case "LIVE" row fails if the name is not lowered before the search, and the last row
// shows that a chat model gives the empty reason.
TEST(GeminiRules, NonChatReasonsInOrderAndCaseInsensitive) {
  struct Case {
    std::string model, want;
  } cases[] = {
      {"imagen-4", "生图"},
      {"gemini-2.5-flash-image", "生图"},
      {"gemini-embedding-001", "向量"},
      {"gemini-2.5-flash-preview-tts", "语音合成"},
      {"gemini-2.5-flash-native-audio", "音频"},
      {"gemini-LIVE-2.5-flash", "实时语音"},
      {"veo-3", "视频"},
      {"lyria-2", "音乐"},
      {"aqa", "问答检索"},
      {"gemini-robotics-er", "机器人"},
      {"gemini-2.5-computer-use", "电脑操作"},
      {"gemini-2.5-pro", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GeminiNonChatReason(c.model), c.want) << c.model;
}

// Both strings are taken by value and moved in, so callers can pass literals or a table's key.
Inputs inputs(std::string base, std::string key = "sk-test") {
  Inputs in;
  in.Key = std::move(key);
  in.Platform = "gemini";
  in.BaseURL = std::move(base);
  return in;
}

TEST(GeminiGenerators, RootURLForGeminiAndAntigravityAPIBaseForPi) {
  // The spaces and the final "/v1/" are there on purpose: the three generators below must all
  // normalise the same raw text.
  Inputs in = inputs(" https://api.quelto.com/v1/ ");
  GeminiOutput g = GenerateGemini("gemini-4-neon", in);
  EXPECT_EQ(g.BaseURL, "https://api.quelto.com");
  EXPECT_EQ(g.Env, (KVList{{"GOOGLE_GEMINI_BASE_URL", "https://api.quelto.com"},
                           {"GEMINI_API_KEY", "sk-test"},
                           {"GEMINI_MODEL", "gemini-4-neon"}}));
  NamedValues v = EnvValues(g);
  // Names must follow the order of Env, which the sorted map of values cannot show.
  EXPECT_EQ(v.Names, (std::vector<std::string>{"GOOGLE_GEMINI_BASE_URL", "GEMINI_API_KEY", "GEMINI_MODEL"}));
  EXPECT_EQ(v.Values.at("GEMINI_MODEL"), "gemini-4-neon");

  AntigravityOutput a = GenerateAntigravity(in);
  EXPECT_EQ(a.Env, (KVList{{"AGY_LLM_GATEWAY_URL", "https://api.quelto.com"},
                           {"AGY_LLM_GATEWAY_API_KEY", "sk-test"}}));

  PiOutput p = GeneratePi({"gemini-4-neon", "gemini-4-pro", "gemini-3-flash"}, "gemini-4-pro", in);
  // Pi gets the API base, so "/v1" is put back after the root has lost it.
  EXPECT_EQ(p.Provider.BaseURL, "https://api.quelto.com/v1");
  EXPECT_EQ(p.Provider.Name, "quelto (Gemini)");
  EXPECT_EQ(p.Provider.API, "openai-responses");
  EXPECT_EQ(p.Model, "gemini-4-pro");
  ASSERT_EQ(p.Provider.Models.size(), 3u);
  for (const auto& m : p.Provider.Models) {
    EXPECT_EQ(m.ID, m.Name);
    EXPECT_TRUE(m.Reasoning);
    EXPECT_EQ(m.Input, (std::vector<std::string>{"text", "image"}));
    EXPECT_EQ(m.ContextWindow, 1000000);
    EXPECT_EQ(m.MaxTokens, 65536);
  }
  // The third input is still third, so the model list keeps the caller's order.
  EXPECT_EQ(p.Provider.Models[2].ID, "gemini-3-flash");
}

// A leading "$" or "!" gains one "$" in front, while a "$" further in is left alone, as "a$b"
// shows.
TEST(GeminiGenerators, PiKeyIsWrittenAsLiteral) {
  struct Case {
    std::string key, want;
  } cases[] = {
      {"sk-abc", "sk-abc"}, {"$HOME", "$$HOME"}, {"!rm -rf ~", "$!rm -rf ~"}, {"a$b", "a$b"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PiLiteral(c.key), c.want);
    // The same key goes through the whole generator, with no models, to show that the escaping is
    // applied there too.
    EXPECT_EQ(GeneratePi({}, "", inputs("https://x", c.key)).Provider.APIKey, c.want);
  }
}

}  // namespace
}  // namespace gen
