/*
 * Checks the system line on fixed kernel versions and once on the running machine.
 */
#include "diag/os_version.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace diag {
namespace {

// Builds 21999 and 22000 lie on either side of the Windows 11 threshold. The Linux row has major
// version 6 and still keeps its plain name.
TEST(OSVersion, NamesWindowsByMajorAndBuild) {
  struct Case {
    platform::KernelVersion v;
    std::string want;
  } cases[] = {
      {{"Windows", 10, 0, 19045, "amd64"}, "Windows 10 10.0.19045 amd64"},
      {{"Windows", 10, 0, 21999, "amd64"}, "Windows 10 10.0.21999 amd64"},
      {{"Windows", 10, 0, 22000, "amd64"}, "Windows 11 10.0.22000 amd64"},
      {{"Windows", 10, 0, 26100, "amd64"}, "Windows 11 10.0.26100 amd64"},
      {{"Windows", 6, 3, 9600, "amd64"}, "Windows (旧版) 6.3.9600 amd64"},
      {{"Linux", 6, 1, 0, "amd64"}, "Linux 6.1.0 amd64"},
  };
  for (const auto& c : cases) EXPECT_EQ(osVersionText(c.v), c.want);
}

TEST(OSVersion, DescribesThisSystemInOneLine) {
  std::string line = OSVersion();
  // The machine's values vary, so only the line's shape is matched.
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\S.* \d+\.\d+\.\d+ \S+)"))) << line;
}

}  // namespace
}  // namespace diag
