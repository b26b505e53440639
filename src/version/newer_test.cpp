#include "version/newer.hpp"

#include <gtest/gtest.h>

namespace version {
namespace {

TEST(NewerTest, ComparesNumericallyPositionByPosition) {
  struct Case {
    const char* latest;
    const char* current;
    bool want;
  };
  const Case cases[] = {
      {"v0.2.0", "0.1.7", true},
      {"0.1.7", "0.1.7", false},
      {"0.1.7.1", "0.1.7", true},
      {"0.1.7", "0.1.7.0", false},
      {"0.1.10", "0.1.9", true},  // numbers, not text
      {"0.1.9", "0.1.10", false},
      {"1.0.0-beta", "0.9", true},  // the suffix is cut off
      {"1.0.0+build.7", "1.0.0", false},
      {"1.0 rc", "0.9", true},
      {"V1.0", "0.9", false},  // only a lower-case v is dropped; V1 counts 0
      {"  v0.1.8\n", "0.1.7", true},
      {"", "0.1.7", false},
      {"0.1.7", "", true},
      {"garbage", "0.0.1", false},
      {"99999999999999999999", "1", false},  // overflow is not a number
      {"0.2", "0.1.99", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Newer(c.latest, c.current), c.want) << c.latest << " vs " << c.current;
  }
}

TEST(NewerTest, PartsOfEmptyAndSuffixedVersions) {
  EXPECT_EQ(parts(""), (std::vector<int64_t>{0}));
  EXPECT_EQ(parts(" v1.2-rc.3"), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(parts("vv1"), (std::vector<int64_t>{0}));  // one v only
  EXPECT_EQ(parts("1..2"), (std::vector<int64_t>{1, 0, 2}));
}

}  // namespace
}  // namespace version
