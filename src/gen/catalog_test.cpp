#include "gen/catalog.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gen/catalog_json.hpp"

namespace gen {
namespace {

// A failed parse is recorded without ending the test, and an empty Catalog is returned so that the
// result is never read from an error.
Catalog mustParse(std::string_view body) {
  auto c = ParseCatalogResponse(body);
  EXPECT_TRUE(c.has_value()) << body;
  return c ? *c : Catalog{};
}

// Of the seven entries, only the first and the last have a usable slug; the others are an empty
// slug, two values that are not objects, an object without the member, and a numeric slug.
TEST(Catalog, SkipsMalformedEntriesAndKeepsThemInContent) {
  const std::string body =
      R"(  {"models":[{"slug":" gpt-6-astra ","minimal_client_version":"0.150.0"},{"slug":""},42,null,)"
      R"({"name":"x"},{"slug":7},{"slug":"gpt-6-astra","minimal_client_version":1}],"etag":"w/1"} )";
  Catalog c = mustParse(body);
  ASSERT_EQ(c.ModelCount(), 2);
  EXPECT_EQ(c.Models[0].Slug, "gpt-6-astra");
  EXPECT_EQ(c.Models[0].MinimalClientVersion, "0.150.0");
  EXPECT_EQ(c.Models[1].Slug, "gpt-6-astra");  // duplicates are kept
  // A version that is not text leaves the field empty but does not cost the entry its place.
  EXPECT_EQ(c.Models[1].MinimalClientVersion, "");
  // Content comes from the body and not from Models, so the skipped entries appear in it and the
  // first slug keeps its spaces.
  EXPECT_EQ(c.Content,
            "{\n"
            "  \"models\": [\n"
            "    {\n"
            "      \"slug\": \" gpt-6-astra \",\n"
            "      \"minimal_client_version\": \"0.150.0\"\n"
            "    },\n"
            "    {\n"
            "      \"slug\": \"\"\n"
            "    },\n"
            "    42,\n"
            "    null,\n"
            "    {\n"
            "      \"name\": \"x\"\n"
            "    },\n"
            "    {\n"
            "      \"slug\": 7\n"
            "    },\n"
            "    {\n"
            "      \"slug\": \"gpt-6-astra\",\n"
            "      \"minimal_client_version\": 1\n"
            "    }\n"
            "  ],\n"
            "  \"etag\": \"w/1\"\n"
            "}");
}

// The rows mix wrong shapes, text that is not JSON, and near-JSON that breaks a single rule, such
// as a leading zero, a raw tab in a string, the byte FF or a byte order mark.
TEST(Catalog, RejectsAnswersThatAreNotManifests) {
  // Extreme nesting has to end in an ordinary error. This text is also unclosed, but the last
  // row's 2000 bracket pairs are balanced, so there only the nesting limit can cause the refusal.
  const std::string deep(100000, '[');
  const std::string cases[] = {
      R"({"models":null})",
      R"({"data":[]})",
      R"({"models":{}})",
      R"({"models":"x"})",
      "[]",
      "null",
      "",
      "   ",
      "<html>502 Bad Gateway</html>",
      R"({"models":[])",
      R"({"models":[]}})",
      R"({"models":[]} {})",
      R"({"models":[01]})",
      R"({"models":["\x"]})",
      "{\"models\":[\"a\tb\"]}",
      "{\"models\":[\"\xff\"]}",
      "\xEF\xBB\xBF{\"models\":[]}",
      R"({"models":[1,]})",
      R"({"models":[-]})",
      R"({"models":[1.]})",
      R"({"models":[1e]})",
      R"({"models":[tru]})",
      R"({"models" [] })",
      R"({models:[]})",
      deep,
      R"({"models":[)" + std::string(2000, '[') + std::string(2000, ']') + "]}",
  };
  for (const auto& body : cases) {
    auto c = ParseCatalogResponse(body);
    ASSERT_FALSE(c.has_value()) << body.substr(0, 60);
    EXPECT_EQ(c.error().Message(), "codex models response is not a valid manifest");
  }
}

TEST(Catalog, AcceptsEmptyAndDeepButBoundedAnswers) {
  // White space around the body is accepted and does not reach Content.
  Catalog empty = mustParse(" \n{\"models\":[]}\r\n");
  EXPECT_EQ(empty.ModelCount(), 0);
  EXPECT_EQ(empty.Content, "{\n  \"models\": []\n}");
  // With no first slug to fall back on, the wanted name is returned as it is.
  EXPECT_EQ(empty.SelectModel("gpt-6-astra"), "gpt-6-astra");

  // These 200 levels pass and 2000 are refused above, so the limit lies somewhere between.
  std::string nested = R"({"models":[],"x":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_TRUE(ParseCatalogResponse(nested).has_value());
}

TEST(Catalog, MembersAreFoundByTheirDecodedNames) {
  struct Case {
    std::string name, body;
    std::vector<std::string> slugs;
  } cases[] = {
      {"brackets and escaped quotes inside strings",
       R"({"x":"]}\\","models":[{"d":"\"]}{[","slug":"a\\"},{"slug":"b","e":[{"z":"}"}]}]})",
       {"a\\", "b"}},
      {"escaped names", R"({"\u006dodels":[{"sl\u0075g":"x\u00e9"}]})", {"x\u00e9"}},
      {"the last duplicate wins", R"({"models":null,"models":[{"slug":"a","slug":"b"}]})", {"b"}},
      {"a nested models member is not the list", R"({"meta":{"models":[{"slug":"a"}]},"models":[]})", {}},
      {"surrogate pair in a slug", R"({"models":[{"slug":"\ud83d\ude00"}]})", {"\U0001F600"}},
  };
  for (const auto& c : cases) {
    auto cat = ParseCatalogResponse(c.body);
    ASSERT_TRUE(cat.has_value()) << c.name;
    EXPECT_EQ(cat->Slugs(), c.slugs) << c.name;
  }
}

TEST(Catalog, LargeAnswerParses) {
  std::string body = R"({"models":[)";
  // Each entry ends with a comma, so the closing entry added after the loop completes a valid
  // list.
  const std::string entry = R"({"slug":"m","description":")" + std::string(1000, 'x') + R"("},)";
  while (body.size() < 30u * 1024 * 1024) body += entry;
  body += R"({"slug":"last"}]})";
  Catalog c = mustParse(body);
  EXPECT_EQ(c.Models.back().Slug, "last");
  // The body has no white space between its tokens, so re-indenting can only make it longer.
  EXPECT_GT(c.Content.size(), body.size());
}

// Spelling has to survive: 1.50E+02 does not become 150.0, and an escape stays an escape. Both "z"
// members remain in their order, which decoding into a JSON object would not preserve.
TEST(Catalog, ReindentKeepsLiteralsAsWritten) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {R"({"a":"caf\u00e9","b":1.50E+02,"c":-0,"d":"\/\"\\"})",
       "{\n  \"a\": \"caf\\u00e9\",\n  \"b\": 1.50E+02,\n  \"c\": -0,\n  \"d\": \"\\/\\\"\\\\\"\n}"},
      {"{ \"k\" :\t{ } , \"l\" : [ \n ] }", "{\n  \"k\": {},\n  \"l\": []\n}"},
      {R"([1,[2,{"x":true}],false])",
       "[\n  1,\n  [\n    2,\n    {\n      \"x\": true\n    }\n  ],\n  false\n]"},
      {"\"\xE8\xB7\xAF\xE5\xBE\x84\"", "\"\xE8\xB7\xAF\xE5\xBE\x84\""},
      {R"({"z":1,"a":2,"z":3})", "{\n  \"z\": 1,\n  \"a\": 2,\n  \"z\": 3\n}"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReindentJSON(c.in).value_or("<invalid>"), c.want) << c.in;
}

TEST(Catalog, ContentIsTheSameJSON) {
  const std::string body =
      R"({"models":[{"slug":"a","supported_reasoning_levels":[{"effort":"low"}],"n":12345678901234567890}],)"
      R"("meta":{"s":"<&>\u2028","e":{}}})";
  Catalog c = mustParse(body);
  EXPECT_EQ(nlohmann::json::parse(c.Content), nlohmann::json::parse(body));
  EXPECT_NE(c.Content.find("12345678901234567890"), std::string::npos);
  EXPECT_NE(c.Content.find("\\u2028"), std::string::npos);
}

// Find trims its argument and SelectModel does not, so " a" finds "a" in the former but falls back
// to the first slug, "b", in the latter. Letter case counts: "gpt" does not match "Gpt".
TEST(Catalog, FindAndSelectModel) {
  Catalog c = mustParse(R"({"models":[{"slug":"b"},{"slug":"a"},{"slug":"Gpt"}]})");
  EXPECT_EQ(c.Slugs(), (std::vector<std::string>{"b", "a", "Gpt"}));
  ASSERT_NE(c.Find(" a "), nullptr);
  EXPECT_EQ(c.Find(" a ")->Slug, "a");
  EXPECT_EQ(c.Find("gpt"), nullptr);
  EXPECT_EQ(c.Find("  "), nullptr);
  EXPECT_EQ(c.SelectModel("a"), "a");
  EXPECT_EQ(c.SelectModel("gpt-6-astra"), "b");
  EXPECT_EQ(c.SelectModel(" a"), "b");  // an exact match only
}

// An unlisted default such as "xhigh" gives way to the first effort other than "none", whereas a
// listed default of "none" yields an empty text and does not move on to "low". In the last two
// rows, a number too large for a double must not make the whole list count as absent.
TEST(Catalog, SelectReasoningEffort) {
  struct Case {
    std::string name, levels;
    std::string want;
  } cases[] = {
      {"listed default",
       R"("supported_reasoning_levels":[{"effort":"none"},{"effort":"low"},{"effort":"medium"}],"default_reasoning_level":"medium")",
       "medium"},
      {"default none",
       R"("supported_reasoning_levels":[{"effort":"none"},{"effort":"low"}],"default_reasoning_level":"none")",
       ""},
      {"unlisted default",
       R"("supported_reasoning_levels":[{"effort":"none"},{"effort":"low"}],"default_reasoning_level":"xhigh")",
       "low"},
      {"only none", R"("supported_reasoning_levels":[{"effort":"none"}])", ""},
      {"default trimmed",
       R"("supported_reasoning_levels":[{"effort":" high "}],"default_reasoning_level":" high")", "high"},
      {"default not text",
       R"("supported_reasoning_levels":[{"effort":"low"},{"effort":"high"}],"default_reasoning_level":3)",
       "low"},
      {"levels an object", R"("supported_reasoning_levels":{"effort":"low"},"default_reasoning_level":"low")",
       ""},
      {"bad elements skipped",
       R"("supported_reasoning_levels":["low",null,{"effort":5},{"effort":"  "},{"effort":"high"}])", "high"},
      {"no levels", R"("default_reasoning_level":"low")", ""},
      {"number beyond a double in the list",
       R"("supported_reasoning_levels":[{"effort":"low","cost":1e400},{"effort":"high","cost":-2E+999}],)"
       R"("default_reasoning_level":"high")",
       "high"},
      {"number beyond a double as the effort",
       R"("supported_reasoning_levels":[{"effort":1e400},{"effort":"medium"}],"default_reasoning_level":1e999)",
       "medium"},
  };
  for (const auto& c : cases) {
    Catalog cat = mustParse(R"({"models":[{"slug":"m",)" + c.levels + "}]}");
    ASSERT_EQ(cat.ModelCount(), 1) << c.name;
    EXPECT_EQ(SelectReasoningEffort(&cat.Models[0]), c.want) << c.name;
  }
  // Find returns null when nothing matches, so its result can be passed on directly.
  EXPECT_EQ(SelectReasoningEffort(nullptr), "");
}

}  // namespace
}  // namespace gen
