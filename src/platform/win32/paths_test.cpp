#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include "platform/win32/wide.hpp"

namespace platform {
namespace {

TEST(NativePathRules, FoldCaseBeyondAsciiLikeTheFileSystem) {
  // "ë" and "Ë" have different UTF-8 bytes, so folding only ASCII letters would fail here.
  EXPECT_TRUE(IsWithin("C:\\Users\\Zoë\\.codex", "c:\\users\\ZOË\\.Codex\\auth.json"));
  EXPECT_TRUE(IsWithin("C:\\Users\\Ärger", "C:\\USERS\\ärger"));
  EXPECT_FALSE(IsWithin("C:\\Users\\u\\.codex", "D:\\Users\\u\\.codex"));
  EXPECT_EQ(JoinPath({"C:\\Users\\u", ".codex", "config.toml"}), "C:\\Users\\u\\.codex\\config.toml");
}

TEST(WidePath, PrefixesLongAbsolutePathsOnly) {
  // With "C:\" in front this makes 253 characters, past the 248 (MAX_PATH - 12) where WidePath
  // starts to prefix.
  const std::string deep(250, 'a');
  struct Case {
    std::string path;
    std::wstring want;
  };
  // The last two are long enough but come back unchanged: one already has the prefix, the other is
  // relative.
  const Case cases[] = {
      {"C:\\Users\\u\\.codex", L"C:\\Users\\u\\.codex"},
      {"C:\\" + deep, L"\\\\?\\C:\\" + std::wstring(deep.begin(), deep.end())},
      // Cleaned first: the prefix turns off the system's own cleaning.
      {"C:/x/./y/../" + deep, L"\\\\?\\C:\\x\\" + std::wstring(deep.begin(), deep.end())},
      {"\\\\srv\\share\\" + deep, L"\\\\?\\UNC\\srv\\share\\" + std::wstring(deep.begin(), deep.end())},
      {"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + std::wstring(deep.begin(), deep.end())},
      {deep + "\\rel", std::wstring(deep.begin(), deep.end()) + L"\\rel"},
  };
  for (const Case& c : cases) EXPECT_EQ(win32::WidePath(c.path), c.want) << c.path;
}

}  // namespace
}  // namespace platform
