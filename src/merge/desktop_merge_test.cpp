/*
 * Pins the exact text the three Claude Desktop merges write, so a change in member order,
 * indentation or the final line feed shows up here. Each merge is also run on its own output and
 * must return it unchanged. The failure test checks the messages that name the file concerned, and
 * that an error can still be matched by kind.
 */
#include "merge/desktop_merge.hpp"

#include <gtest/gtest.h>

namespace merge {
namespace {

const char* kNewProfile =
    "{\n"
    "  \"coworkEgressAllowedHosts\": [\n"
    "    \"*\"\n"
    "  ],\n"
    "  \"disableDeploymentModeChooser\": true,\n"
    "  \"inferenceGatewayApiKey\": \"sk-k&y\",\n"
    "  \"inferenceGatewayAuthScheme\": \"bearer\",\n"
    "  \"inferenceGatewayBaseUrl\": \"https://gw.example.test\",\n"
    "  \"inferenceProvider\": \"gateway\"\n"
    "}\n";

TEST(MergeDeploymentMode, SetsTheThirdPartyModeOnly) {
  auto fresh = MergeDeploymentMode("");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, "{\n  \"deploymentMode\": \"3p\"\n}\n");
  // Four-space input without a final line feed: the value changes in place, the unit stays, and
  // the line feed is added.
  auto merged = MergeDeploymentMode("{\n    \"deploymentMode\": \"1p\",\n    \"mcpServers\": {}\n}");
  ASSERT_TRUE(merged);
  EXPECT_EQ(*merged, "{\n    \"deploymentMode\": \"3p\",\n    \"mcpServers\": {}\n}\n");
  EXPECT_EQ(*MergeDeploymentMode(*merged), *merged);
}

TEST(MergeDesktopProfile, NewProfileIsSeededAndSorted) {
  // An empty text and an object without members both count as a new profile.
  for (const char* text : {"", "{}", " {\n}\n"}) {
    auto r = MergeDesktopProfile(text, "https://gw.example.test", "sk-k&y");
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(*r, kNewProfile);
  }
  // This input already has members, so it takes the path of an existing profile.
  auto again = MergeDesktopProfile(kNewProfile, "https://gw.example.test", "sk-k&y");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, kNewProfile);
}

TEST(MergeDesktopProfile, ExistingProfileKeepsUserValuesAndOrder) {
  // The provider is replaced where it stands, and the two model members go. The user's host list
  // wins over the seeded "*". Missing gateway members are appended first, then the missing seed
  // member.
  const char* present =
      "{\n"
      "  \"inferenceProvider\": \"vertex\",\n"
      "  \"inferenceModels\": [\n"
      "    \"a\"\n"
      "  ],\n"
      "  \"coworkEgressAllowedHosts\": [\n"
      "    \"example.com\"\n"
      "  ],\n"
      "  \"modelDiscoveryEnabled\": false,\n"
      "  \"userThing\": 1\n"
      "}\n";
  auto r = MergeDesktopProfile(present, "https://gw.example.test", "sk-k&y");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r,
            "{\n"
            "  \"inferenceProvider\": \"gateway\",\n"
            "  \"coworkEgressAllowedHosts\": [\n"
            "    \"example.com\"\n"
            "  ],\n"
            "  \"userThing\": 1,\n"
            "  \"inferenceGatewayApiKey\": \"sk-k&y\",\n"
            "  \"inferenceGatewayAuthScheme\": \"bearer\",\n"
            "  \"inferenceGatewayBaseUrl\": \"https://gw.example.test\",\n"
            "  \"disableDeploymentModeChooser\": true\n"
            "}\n");
  EXPECT_EQ(*MergeDesktopProfile(*r, "https://gw.example.test", "sk-k&y"), *r);
}

// Entries that are not objects, or whose id is not a string, pass through untouched. With two "P1"
// entries only the first is renamed; the second stays "dup".
TEST(MergeDesktopMeta, RegistersAndAppliesTheProfile) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"new file", "",
       "{\n  \"entries\": [\n    {\n      \"id\": \"P1\",\n      \"name\": \"quelto\"\n    }\n  ],\n"
       "  \"appliedId\": \"P1\"\n}\n"},
      {"others kept, ours appended",
       R"({"appliedId":"A","entries":[{"id":"A","name":"work"},"junk",{"id":7}]})",
       "{\n  \"appliedId\": \"P1\",\n  \"entries\": [\n    {\n      \"id\": \"A\",\n      \"name\": "
       "\"work\"\n    },\n"
       "    \"junk\",\n    {\n      \"id\": 7\n    },\n    {\n      \"id\": \"P1\",\n      \"name\": "
       "\"quelto\"\n    }\n"
       "  ]\n}\n"},
      {"existing entry renamed",
       R"({"entries":[{"id":"P1","name":"old","icon":"x"},{"id":"P1","name":"dup"}]})",
       "{\n  \"entries\": [\n    {\n      \"id\": \"P1\",\n      \"name\": \"quelto\",\n      \"icon\": "
       "\"x\"\n    },\n"
       "    {\n      \"id\": \"P1\",\n      \"name\": \"dup\"\n    }\n  ],\n  \"appliedId\": \"P1\"\n}\n"},
  };
  for (const Case& c : cases) {
    auto r = MergeDesktopMeta(c.in, "P1", "quelto");
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(*r, c.out) << c.name;
    // A second run must find the entry by its id instead of appending another.
    EXPECT_EQ(*MergeDesktopMeta(*r, "P1", "quelto"), *r) << c.name;
  }
}

TEST(DesktopMerges, Failures) {
  struct Case {
    core::Result<std::string> result;
    const char* message;
  } cases[] = {
      {MergeDesktopMeta(R"({"entries":{}})", "P1", "q"), "_meta.json 的 entries 不是数组"},
      {MergeDesktopMeta("[]", "P1", "q"), "原 _meta.json：JSON 顶层不是对象"},
      {MergeDesktopProfile("\"s\"", "u", "k"), "原 桌面版网关配置：JSON 顶层不是对象"},
      {MergeDeploymentMode("{,}"), "原 claude_desktop_config.json 不是合法的 JSON：JSON 键不是字符串"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.message;
    EXPECT_EQ(c.result.error().Message(), c.message);
  }
  // The file name put before the message must not hide the error's kind.
  EXPECT_TRUE(MergeDesktopMeta("1", "P1", "q").error().Is(ErrJSONTopLevelNotObject()));
}

}  // namespace
}  // namespace merge
