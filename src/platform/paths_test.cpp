/*
 * Runs the path functions over small tables and single calls, naming POSIX or Windows rules in
 * each case so that the rows do not depend on the machine. CurrentDir is the exception: it asks
 * the system and is checked with the native rules. The table loops add the input to the failure
 * text, because their rows share the same EXPECT lines.
 */
#include "platform/paths.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct CleanCase {
  PathStyle style;
  const char* in;
  const char* want;
};

TEST(CleanPath, ResolvesSeparatorsDotsAndVolumes) {
  const CleanCase cases[] = {
      {PathStyle::Posix, "", "."},
      {PathStyle::Posix, "/home//u/./.codex/", "/home/u/.codex"},
      {PathStyle::Posix, "/home/u/../../../x", "/x"},
      {PathStyle::Posix, "a/../../b", "../b"},
      {PathStyle::Posix, "a\\b", "a\\b"},
      {PathStyle::Windows, "C:/Users//u/./x/../.codex", "C:\\Users\\u\\.codex"},
      {PathStyle::Windows, "C:\\..\\x", "C:\\x"},
      {PathStyle::Windows, "C:", "C:."},
      {PathStyle::Windows, "\\\\srv\\share\\a\\..\\b", "\\\\srv\\share\\b"},
      {PathStyle::Windows, "//srv/share", "\\\\srv\\share"},
      {PathStyle::Windows, "./c:x", ".\\c:x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanPath(c.in, c.style), c.want) << c.in;
  }
}

TEST(JoinPath, SkipsEmptyElementsAndCleansTheWhole) {
  EXPECT_EQ(JoinPath({"/home/u/", "", ".codex", "config.toml"}, PathStyle::Posix),
            "/home/u/.codex/config.toml");
  // The joined text is "D:\cc\\..\x": ".." can remove cc because cleaning runs after the join.
  EXPECT_EQ(JoinPath({"D:\\cc\\", "..", "x"}, PathStyle::Windows), "D:\\x");
  // The leading empty element must add no separator, or the name would turn into "/.codex".
  EXPECT_EQ(JoinPath({"", ".codex"}, PathStyle::Posix), ".codex");
}

struct WithinCase {
  const char* dir;
  const char* path;
  bool want;
};

TEST(IsWithin, PosixRules) {
  // The ".codex2" row would pass a plain prefix test; a comparison by whole elements refuses it.
  const WithinCase cases[] = {
      {"/home/u/.codex", "/home/u/.codex", true},
      {"/home/u/.codex", "/home/u/.codex/config.toml", true},
      {"/home/u/.codex/", "/home/u/.codex/sub/../auth.json", true},
      {"/home/u/.codex", "/home/u/.codex2/x", false},
      {"/home/u/.codex", "/home/u", false},
      {"/home/u/.codex", "/home/u/.Codex/x", false},
      {"/home/u/.codex", "relative/x", false},
      // An entry whose name merely begins with two dots is still inside.
      {"/home/u/.codex", "/home/u/.codex/..backup", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWithin(c.dir, c.path, PosixPathRules()), c.want) << c.dir << " " << c.path;
  }
}

TEST(IsWithin, WindowsRules) {
  // The row starting "\Users" has no drive, so its volume "" differs from "C:" and it counts as
  // outside. For the shares, host and share name together are the volume, compared without regard
  // to case.
  const WithinCase cases[] = {
      {"C:\\Users\\u\\.codex", "c:\\users\\U\\.CODEX\\config.toml", true},
      {"C:\\Users\\u\\.codex", "C:/Users/u/.codex", true},
      {"C:\\Users\\u\\.codex", "D:\\Users\\u\\.codex\\x", false},
      {"C:\\Users\\u\\.codex", "C:\\Users\\u\\.codex2\\x", false},
      {"C:\\Users\\u\\.codex", "\\Users\\u\\.codex\\x", false},
      {"\\\\srv\\share", "\\\\SRV\\share\\x", true},
      {"\\\\srv\\share", "\\\\srv\\other\\x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWithin(c.dir, c.path, WindowsPathRules()), c.want) << c.dir << " " << c.path;
  }
}

TEST(RelativePath, LeadsFromBaseToTarget) {
  EXPECT_EQ(RelativePath("/a/b", "/a/c/d", PosixPathRules()), "../c/d");
  EXPECT_EQ(RelativePath("/a/b", "/a/b", PosixPathRules()), ".");
  // The first elements already differ: one ".." leaves a, then b follows.
  EXPECT_EQ(RelativePath("a", "b", PosixPathRules()), "../b");
  // Going from "../a" to "b" would mean going back into a folder whose name the text does not
  // hold.
  EXPECT_EQ(RelativePath("../a", "b", PosixPathRules()), std::nullopt);
  EXPECT_EQ(RelativePath("/a", "b", PosixPathRules()), std::nullopt);
  EXPECT_EQ(RelativePath("C:\\a", "c:\\A\\b", WindowsPathRules()), "b");
  EXPECT_EQ(RelativePath("C:\\a", "D:\\a", WindowsPathRules()), std::nullopt);
}

TEST(MakeAbsolute, ReadsRelativePathsAgainstTheBaseFolder) {
  struct Case {
    PathStyle style;
    const char* path;
    // What IsAbsolutePath must say; "\h" and "c:h" are false since each still needs something from
    // the base.
    bool absolute;
    const char* want;  // against /base/cur or C:\base\cur
  } cases[] = {
      {PathStyle::Posix, "/h/u/", true, "/h/u"},
      {PathStyle::Posix, "h", false, "/base/cur/h"},
      {PathStyle::Posix, "../h/./x", false, "/base/h/x"},
      {PathStyle::Posix, "", false, "/base/cur"},
      {PathStyle::Windows, "D:\\h", true, "D:\\h"},
      {PathStyle::Windows, "\\\\srv\\share\\h", true, "\\\\srv\\share\\h"},
      {PathStyle::Windows, "h\\..\\g", false, "C:\\base\\cur\\g"},
      {PathStyle::Windows, "\\h", false, "C:\\h"},
      {PathStyle::Windows, "c:h", false, "C:\\base\\cur\\h"},
      {PathStyle::Windows, "D:h", false, "D:\\h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsAbsolutePath(c.path, c.style), c.absolute);
    const char* base = c.style == PathStyle::Posix ? "/base/cur" : "C:\\base\\cur";
    // "c:h" matches the drive of the base despite its case and comes out with the base's "C:".
    EXPECT_EQ(MakeAbsolute(c.path, base, c.style), c.want);
  }
}

TEST(CurrentDir, IsAbsolute) {
  auto cwd = CurrentDir();
  // ASSERT ends the test here on an error, before *cwd is read.
  ASSERT_TRUE(cwd.has_value()) << cwd.error().Message();
  EXPECT_TRUE(IsAbsolutePath(*cwd)) << *cwd;
}

TEST(PathFromUtf8, RoundTripsNonAsciiNames) {
  // Holds multi-byte characters because plain ASCII would survive many wrong encodings unnoticed.
  const std::string name = "用户/Zoë";
  EXPECT_EQ(PathToUtf8(PathFromUtf8(name)), name);
}

}  // namespace
}  // namespace platform
