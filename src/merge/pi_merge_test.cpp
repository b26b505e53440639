#include "merge/pi_merge.hpp"

#include <gtest/gtest.h>

#include "merge/json_tree.hpp"

namespace merge {
namespace {

// The id doubles as the display name, so expected texts show the same string in both members.
gen::PiModel model(const std::string& id) {
  return {id, id, true, {"text", "image"}, 1000000, 65536};
}

core::Result<NotedText> mergeModels(std::string_view text) {
  return MergePiModels(text, "quelto (Gemini)", "https://gw.example.test/v1", "openai-responses", "$$k&<y>",
                       {model("gemini-2.5-pro"), model("gemini-2.5-flash")});
}

// Begins without indentation and ends without a comma or line feed, because the tests supply what
// surrounds it. The inner lines carry the depth of an entry inside "providers", so the block fits
// only at that level.
const char* kProviderBlock =
    "\"quelto-gemini\": {\n"
    "      \"name\": \"quelto (Gemini)\",\n"
    "      \"baseUrl\": \"https://gw.example.test/v1\",\n"
    "      \"api\": \"openai-responses\",\n"
    "      \"apiKey\": \"$$k&<y>\",\n"
    "      \"models\": [\n"
    "        {\n"
    "          \"id\": \"gemini-2.5-pro\",\n"
    "          \"name\": \"gemini-2.5-pro\",\n"
    "          \"reasoning\": true,\n"
    "          \"input\": [\n"
    "            \"text\",\n"
    "            \"image\"\n"
    "          ],\n"
    "          \"contextWindow\": 1000000,\n"
    "          \"maxTokens\": 65536\n"
    "        },\n"
    "        {\n"
    "          \"id\": \"gemini-2.5-flash\",\n"
    "          \"name\": \"gemini-2.5-flash\",\n"
    "          \"reasoning\": true,\n"
    "          \"input\": [\n"
    "            \"text\",\n"
    "            \"image\"\n"
    "          ],\n"
    "          \"contextWindow\": 1000000,\n"
    "          \"maxTokens\": 65536\n"
    "        }\n"
    "      ]\n"
    "    }";

TEST(MergePiModels, WritesOurProviderAndLeavesOthersAlone) {
  auto fresh = mergeModels("");
  ASSERT_TRUE(fresh) << fresh.error().Message();
  // Empty input counts as an empty object: the file is created and no note is given.
  EXPECT_EQ(fresh->text, std::string("{\n  \"providers\": {\n    ") + kProviderBlock + "\n  }\n}\n");
  EXPECT_TRUE(fresh->notes.empty());

  // An old entry of ours is replaced whole in its place; the others stay.
  const char* present =
      "{\n  \"providers\": {\n    \"ollama\": {\n      \"baseUrl\": \"http://localhost:11434/v1\"\n    },\n"
      "    \"quelto-gemini\": {\n      \"stale\": 1\n    },\n    \"zz\": {}\n  },\n  \"other\": 0.10\n}\n";
  auto merged = mergeModels(present);
  ASSERT_TRUE(merged);
  // The entry keeps its place between "ollama" and "zz", "stale" is gone, and 0.10 keeps its
  // trailing zero, so untouched numbers must not be reformatted.
  EXPECT_EQ(merged->text,
            std::string(
                "{\n  \"providers\": {\n    \"ollama\": {\n      \"baseUrl\": \"http://localhost:11434/v1\"\n"
                "    },\n    ") +
                kProviderBlock + ",\n    \"zz\": {}\n  },\n  \"other\": 0.10\n}\n");
  auto again = mergeModels(merged->text);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text, merged->text);
}

TEST(MergePiModels, ProvidersThatAreNotAnObjectAreReplacedWithANote) {
  auto r = mergeModels(R"({"a":1,"providers":[1],"b":2})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->notes, (std::vector<std::string>{"原 models.json 的 providers 不是对象，已替换"}));
  // Offset 4 is just past `{`, a line feed and two spaces, so "a" is still the first member and
  // "providers" follows it directly.
  EXPECT_EQ(r->text.find("\"a\": 1,\n  \"providers\": {\n    \"quelto-gemini\""), 4u);
  EXPECT_NE(r->text.find("\"b\": 2\n}\n"), std::string::npos);

  auto bad = mergeModels("{]");
  ASSERT_FALSE(bad);
  // Only the start is compared; the wording after the colon is left open.
  EXPECT_TRUE(bad.error().Message().starts_with("原 models.json 不是合法的 JSON："));
  // `1` parses as JSON, so it gets past the syntax check and fails with the top-level message
  // instead.
  auto top = mergeModels("1");
  ASSERT_FALSE(top);
  EXPECT_EQ(top.error().Message(), "JSON 顶层不是对象");
}

TEST(MergePiSettings, SetsOurDefaultUnlessAnotherProviderIsChosen) {
  struct Case {
    const char* name;
    const char* in;
    bool changed;
    const char* other;
    const char* out;  // nullptr: the present text itself
  } cases[] = {
      {"new file", "", true, "",
       "{\n  \"defaultProvider\": \"quelto-gemini\",\n  \"defaultModel\": \"gemini-2.5-pro\"\n}\n"},
      {"appended in order", R"({"theme":"dark"})", true, "",
       "{\n  \"theme\": \"dark\",\n  \"defaultProvider\": \"quelto-gemini\",\n  \"defaultModel\": "
       "\"gemini-2.5-pro\"\n}\n"},
      {"model replaced in place", R"({"defaultModel":"old","defaultProvider":"quelto-gemini","x":1})", true,
       "",
       "{\n  \"defaultModel\": \"gemini-2.5-pro\",\n  \"defaultProvider\": \"quelto-gemini\",\n  \"x\": "
       "1\n}\n"},
      {"already ours", R"({"defaultProvider":"quelto-gemini","defaultModel":"gemini-2.5-pro"})", false, "",
       nullptr},
      {"other provider", R"({"defaultProvider":"anthropic","defaultModel":"x"})", false, "anthropic",
       nullptr},
      {"object provider", R"({"defaultProvider":{"a":1}})", false, "(非字符串)", nullptr},
      {"empty string provider", R"({"defaultProvider":""})", false, "(非字符串)", nullptr},
      {"number provider", R"({"defaultProvider":7})", false, "7", nullptr},
  };
  for (const Case& c : cases) {
    auto r = MergePiSettings(c.in, "gemini-2.5-pro");
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->result.changed, c.changed) << c.name;
    EXPECT_EQ(r->otherProvider, c.other) << c.name;
    EXPECT_EQ(r->result.text, c.out ? c.out : c.in) << c.name;
    if (c.changed) {
      auto again = MergePiSettings(r->result.text, "gemini-2.5-pro");
      ASSERT_TRUE(again);
      EXPECT_FALSE(again->result.changed) << c.name;
      EXPECT_EQ(again->result.text, r->result.text);
    }
  }
  auto bad = MergePiSettings("{", "m");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().Message().starts_with("原 settings.json 不是合法的 JSON："));
  EXPECT_TRUE(MergePiSettings("[]", "m").error().Is(ErrJSONTopLevelNotObject()));
}

TEST(PiRecord, MarshalsMembersInDeclarationOrder) {
  gen::PiProvider p{"n\"", "u", "a", "k", {model("m")}};
  EXPECT_EQ(jsonLiteral(p),
            R"({"name":"n\"","baseUrl":"u","api":"a","apiKey":"k","models":[{"id":"m","name":"m",)"
            R"("reasoning":true,"input":["text","image"],"contextWindow":1000000,"maxTokens":65536}]})");
  EXPECT_EQ(jsonLiteral(gen::PiProvider{}), R"({"name":"","baseUrl":"","api":"","apiKey":"","models":[]})");
}

}  // namespace
}  // namespace merge
