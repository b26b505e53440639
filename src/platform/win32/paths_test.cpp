/*
 * Checks that IsWithin folds the case of letters such as ë and Ä, accepts a path equal to the
 * folder and keeps drives apart, and that JoinPath separates parts with backslashes.
 */
#include "platform/paths.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(NativePathRules, FoldCaseBeyondAsciiLikeTheFileSystem) {
  EXPECT_TRUE(IsWithin("C:\\Users\\Zoë\\.codex", "c:\\users\\ZOË\\.Codex\\auth.json"));
  EXPECT_TRUE(IsWithin("C:\\Users\\Ärger", "C:\\USERS\\ärger"));
  EXPECT_FALSE(IsWithin("C:\\Users\\u\\.codex", "D:\\Users\\u\\.codex"));
  EXPECT_EQ(JoinPath({"C:\\Users\\u", ".codex", "config.toml"}), "C:\\Users\\u\\.codex\\config.toml");
}

}  // namespace
}  // namespace platform
