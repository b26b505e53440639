/*
 * Runs the settings merge on whole texts and keeps three outcomes apart: a changed text rendered
 * anew, a present text returned byte for byte, and a failure known by its exact message. Each
 * changed text is merged again to show that the second run finds nothing to do.
 */
#include "merge/gemini_merge.hpp"

#include <gtest/gtest.h>

#include "merge/json_tree.hpp"

namespace merge {
namespace {

// An empty text counts as a new file. Rendering keeps the four-space indentation it finds and lays
// the one-line text out with two spaces; existing members keep their order, and a missing one goes
// last.
TEST(MergeGeminiSettings, ChoosesTheAPIKeyLoginKeepingOtherSettings) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"new file", "",
       "{\n  \"security\": {\n    \"auth\": {\n      \"selectedType\": \"gemini-api-key\"\n    }\n  }\n}\n"},
      {"other login in place",
       "{\n    \"security\": {\n        \"auth\": {\n            \"selectedType\": \"oauth-personal\",\n"
       "            \"useExternal\": true\n        }\n    },\n    \"theme\": \"GitHub\"\n}\n",
       "{\n    \"security\": {\n        \"auth\": {\n            \"selectedType\": \"gemini-api-key\",\n"
       "            \"useExternal\": true\n        }\n    },\n    \"theme\": \"GitHub\"\n}\n"},
      {"security added last",
       R"({"mcpServers":{"db":{"command":"npx","args":["-y","db-mcp"]}},"theme":"Dracula"})",
       "{\n  \"mcpServers\": {\n    \"db\": {\n      \"command\": \"npx\",\n      \"args\": [\n        "
       "\"-y\",\n"
       "        \"db-mcp\"\n      ]\n    }\n  },\n  \"theme\": \"Dracula\",\n  \"security\": {\n    "
       "\"auth\": {\n"
       "      \"selectedType\": \"gemini-api-key\"\n    }\n  }\n}\n"},
  };
  for (const Case& c : cases) {
    auto r = MergeGeminiSettings(c.in);
    ASSERT_TRUE(r) << c.name << ": " << r.error().Message();
    EXPECT_TRUE(r->changed) << c.name;
    EXPECT_EQ(r->text, c.out) << c.name;
    auto again = MergeGeminiSettings(r->text);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->changed) << c.name;
    EXPECT_EQ(again->text, r->text) << c.name;
  }
}

TEST(MergeGeminiSettings, AlreadyChosenReturnsThePresentTextItself) {
  // However the value is escaped: string values keep their literal.
  for (const char* text : {"{\"security\":{\"auth\":{\"selectedType\":\"gemini-api-key\"}}, \"x\" : 1.0}",
                           "{\"security\":{\"auth\":{\"selectedType\":\"gemini\\u002dapi-key\"}}}"}) {
    auto r = MergeGeminiSettings(text);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->changed) << text;
    // The odd spacing around `"x" : 1.0` would not survive rendering, so equality shows that the
    // tree was not written out.
    EXPECT_EQ(r->text, text);
  }
}

TEST(MergeGeminiSettings, Failures) {
  struct Case {
    const char* in;
    const char* message;
  } cases[] = {
      {R"({"security":3})", "settings.json 里的 security 不是对象"},
      {R"({"security":{"auth":"oauth"}})", "settings.json 里的 security.auth 不是对象"},
      {"{\n  // comment\n}",
       "原 settings.json 不是合法的 JSON：JSON 语法错误：第 2 行第 3 列出现意外的字符 '/'"},
      {"[1]", "JSON 顶层不是对象"},
  };
  // The messages name the full path of the member that is not an object. The syntax error counts
  // lines and columns from 1: the slash after two blanks is at column 3.
  for (const Case& c : cases) {
    auto r = MergeGeminiSettings(c.in);
    ASSERT_FALSE(r) << c.in;
    EXPECT_EQ(r.error().Message(), c.message);
  }
}

}  // namespace
}  // namespace merge
