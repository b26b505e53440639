/*
 * Checks how base URLs are reduced and what the Claude Code and Claude Desktop generators return.
 * Expected texts are spelled out in full, so a change of order, spacing or escaping in the
 * generators shows up here. Arbitrary text is checked by parsing the JSON back and comparing it
 * with the pairs.
 */
#include "gen/claude.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/settings.hpp"
#include "core/text.hpp"
#include "gen/gateway_url.hpp"
#include "gen/hostile_text_test.hpp"

namespace gen {
namespace {

TEST(GatewayURL, VariantsOfOneBaseGiveOneRoot) {
  for (const std::string url :
       {"https://api.quelto.com", "https://api.quelto.com/v1", "https://api.quelto.com/v1/",
        "https://api.quelto.com/", "  https://api.quelto.com//  ", "\thttps://api.quelto.com/v1\n"}) {
    EXPECT_EQ(GatewayRootURL(url), "https://api.quelto.com") << url;
    EXPECT_EQ(GatewayAPIBaseURL(url), "https://api.quelto.com/v1") << url;
  }
  // One /v1 is taken off, so a base whose own path ends in /v1 keeps that part.
  EXPECT_EQ(GatewayRootURL("https://h/p/v1/v1"), "https://h/p/v1");
  EXPECT_EQ(GatewayAPIBaseURL("https://h/p/v1/v1/"), "https://h/p/v1");
  EXPECT_EQ(GatewayRootURL("https://h/v1//"), "https://h/v1");  // one suffix only, then slashes
  // The suffix must be a whole path segment, so /v10 stays.
  EXPECT_EQ(GatewayRootURL("https://h/v10"), "https://h/v10");
  EXPECT_EQ(GatewayRootURL(""), "");
  EXPECT_EQ(GatewayAPIBaseURL(""), "/v1");
}

Inputs inputs(std::string base, std::string key) {
  Inputs in;
  in.Key = std::move(key);
  in.Platform = "anthropic";
  in.BaseURL = std::move(base);
  return in;
}

TEST(Claude, SettingsJSONIsTheNineLines) {
  ClaudeOutput out = GenerateClaude(inputs(" https://api.quelto.com/v1 ", "sk-a&b"));
  EXPECT_EQ(out.BaseURL, "https://api.quelto.com");
  EXPECT_EQ(out.SettingsJSON,
            "{\n"
            "  \"$schema\": \"" +
                core::GetSettings().claudeSettingsSchemaURL +
                "\",\n"
                "  \"env\": {\n"
                "    \"ANTHROPIC_BASE_URL\": \"https://api.quelto.com\",\n"
                "    \"ANTHROPIC_AUTH_TOKEN\": \"sk-a\\u0026b\",\n"
                "    \"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC\": \"1\",\n"
                "    \"CLAUDE_CODE_ATTRIBUTION_HEADER\": \"0\"\n"
                "  }\n"
                "}");
  EXPECT_TRUE(core::GetSettings().claudeSettingsSchemaURL.ends_with("/claude-code-settings.json"));
  EXPECT_EQ(out.Env, (KVList{{"ANTHROPIC_BASE_URL", "https://api.quelto.com"},
                             {"ANTHROPIC_AUTH_TOKEN", "sk-a&b"},
                             {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
                             {"CLAUDE_CODE_ATTRIBUTION_HEADER", "0"}}));
}

TEST(Claude, SettingsJSONParsesForHostileKeysAndURLs) {
  for (const auto& text : testing::HostileTexts()) {
    ClaudeOutput out = generateAnthropic(text, text);
    // ordered_json keeps the order of the text, where plain json would sort by key; the loop below
    // walks both lists in step.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(out.SettingsJSON);
    // ASSERT stops here on a wrong count, before the iterator could run past the end.
    ASSERT_EQ(j.at("env").size(), 4u);
    auto it = j.at("env").begin();
    for (const auto& kv : out.Env) {  // same entries, same order
      EXPECT_EQ(it.key(), kv.Key);
      EXPECT_EQ(it.value().get<std::string>(), kv.Value);
      ++it;
    }
    // A line feed in the input must come out escaped, or the count would exceed nine.
    EXPECT_EQ(core::Split(out.SettingsJSON, "\n").size(), 9u) << out.SettingsJSON;
  }
}

TEST(Claude, DesktopProfileKeys) {
  DesktopOutput d = GenerateDesktop(inputs("https://api.quelto.com/v1/", "sk-x"));
  EXPECT_EQ(d.BaseURL, "https://api.quelto.com");
  EXPECT_EQ(d.APIKey, "sk-x");
  EXPECT_EQ(ProfileKeys(d), (KVList{{"inferenceGatewayApiKey", "sk-x"},
                                    {"inferenceGatewayAuthScheme", "bearer"},
                                    {"inferenceGatewayBaseUrl", "https://api.quelto.com"},
                                    {"inferenceProvider", "gateway"}}));
  // Empty values are kept as pairs, not dropped.
  EXPECT_EQ(ProfileKeys({}).size(), 4u);
}

}  // namespace
}  // namespace gen
