/*
 * Runs SameSecret over a table of pairs: equal texts, a differing last letter, either side
 * shorter, empty texts, and texts that differ only after an embedded zero byte.
 */
#include "host/request_check.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(SameSecret, ComparesWholeTexts) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"", "", true},
      {"", "a", false},
      {std::string("a\0b", 3), std::string("a\0c", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameSecret(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace host
