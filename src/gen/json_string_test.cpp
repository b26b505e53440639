#include "gen/json_string.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gen/hostile_text_test.hpp"

namespace gen {
namespace {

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
