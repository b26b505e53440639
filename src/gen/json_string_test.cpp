/*
 * Checks the JSON literal writer against exact expected texts, then by parsing its output back
 * with nlohmann::json.
 */
#include "gen/json_string.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gen/hostile_text_test.hpp"

namespace gen {
namespace {

// The last row has two invalid bytes and expects two replacement characters, one for each.
TEST(JsonString, EscapesLikeAnHtmlSafeEncoder) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"<a href='x'>&</a>", R"("\u003ca href='x'\u003e\u0026\u003c/a\u003e")"},
      {"\u2028\u2029", R"("\u2028\u2029")"},
      {"\x7f/é中😀", "\"\x7f/é中😀\""},
      {"bad\xff\xc3", "\"bad\uFFFD\uFFFD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonString(c.in), c.want) << c.in;
}

TEST(JsonString, HostileTextsRoundTrip) {
  for (const auto& text : testing::HostileTexts()) {
    std::string lit = jsonString(text);
    // Raw markup characters or line breaks must not survive, although the parsed text still
    // contains them.
    EXPECT_EQ(lit.find_first_of("<>&\n\r"), std::string::npos) << lit;
    EXPECT_EQ(nlohmann::json::parse(lit).get<std::string>(), text) << lit;
  }
}

}  // namespace
}  // namespace gen
