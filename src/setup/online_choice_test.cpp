/*
 * Builds choices from fixed identification and line values and passes them on to
 * checkGeminiChoice, so the copying and the later model check are tested together without a
 * network.
 */
#include "setup/online_choice.hpp"

#include <gtest/gtest.h>

namespace setup {
namespace {

// The Gemini list is filled whatever the platform, and gemini-2.5-pro is its only entry, so
// another model name falls outside it.
Identity identity(std::string platform) {
  Identity id;
  id.Platform = std::move(platform);
  id.Clients = {"gemini", "codex", "pi"};
  id.GeminiModels = {"gemini-2.5-pro"};
  id.GeminiDefault = "gemini-2.5-pro";
  return id;
}

LineOption line(std::string url) {
  LineOption o;
  o.Line.Key = "cn";
  o.Line.BaseURL = std::move(url);
  return o;
}

TEST(OnlineChoice, TakesTheGroupTheLineAndThePick) {
  Choice c = OnlineChoice(identity("gemini"), line("https://cn.relay.example/v1"), "sk-k", {"pi", "gemini"},
                          "gemini-2.5-pro", false);
  EXPECT_EQ(c.Key, "sk-k");
  EXPECT_EQ(c.Platform, "gemini");
  EXPECT_EQ(c.BaseURL, "https://cn.relay.example/v1");
  EXPECT_EQ(c.Clients, (std::vector<std::string>{"pi", "gemini"}));
  EXPECT_FALSE(c.Onboarding);
  EXPECT_FALSE(c.Catalog.has_value());
  EXPECT_EQ(checkGeminiChoice(c), std::nullopt);
}

// A Gemini group's model is checked against the key's own models, not only
// against what a Gemini model may be; the model is never replaced here.
TEST(OnlineChoice, AGeminiModelOutsideTheKeysListIsRefused) {
  struct Case {
    std::string model;
    std::string error;
  };
  // The first model is missing from the key's list; the second is stopped by the blank check
  // before the list is read.
  const Case cases[] = {
      {"gemini-2.5-flash", "模型 gemini-2.5-flash 不在这个 Key 可用的模型里，请重新选择"},
      {"", "请选择 Gemini CLI 的默认模型"},
  };
  for (const auto& k : cases) {
    Choice c =
        OnlineChoice(identity("gemini"), line("https://r.example/v1"), "sk-k", {"gemini"}, k.model, true);
    auto err = checkGeminiChoice(c);
    ASSERT_TRUE(err.has_value()) << k.model;
    EXPECT_EQ(err->Message(), k.error);
  }
  Choice openai = OnlineChoice(identity("openai"), line("https://r.example/v1"), "sk-k", {"codex"}, "", true);
  // identity() gave this platform a list too, so its absence here comes from OnlineChoice's
  // platform test.
  EXPECT_FALSE(openai.GeminiModels.has_value());
  EXPECT_FALSE(openai.NeedsGeminiModel());
}

}  // namespace
}  // namespace setup
