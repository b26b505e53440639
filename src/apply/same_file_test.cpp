/*
 * Checks SameFile() with tables of path pairs, each asked in both orders. Pairs that need no links
 * run against a file system in memory and against a real temporary folder, so both must agree;
 * pairs through folder links run on disk only.
 */
#include "apply/same_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/paths.hpp"
#include "testsupport/memory_file_system.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::string a, b;
  bool same;
};

// The answer may not depend on the order of the arguments, and the paths are printed to tell which
// pair failed.
void expectBothWays(const platform::FileSystem& files, const Case& c) {
  EXPECT_EQ(SameFile(files, c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(SameFile(files, c.b, c.a), c.same) << c.b << " / " << c.a;
}

// Under `base`, which holds gemini/settings.json, gemini/other.json and an
// empty folder "empty".
std::vector<Case> casesWithoutLinks(const std::string& base) {
  // The folder x does not exist: cleaning drops "x/.." as text without looking at the disk. For
  // nowhere/a and nowhere/b the file names match, but the parents' names differ, which settles it.
  auto at = [&](std::string_view rel) { return platform::JoinPath({base, rel}); };
  return {
      {at("gemini/settings.json"), at("gemini/settings.json"), true},
      {at("gemini/settings.json"), at("gemini/./x/../settings.json"), true},
      {at("gemini/settings.json"), at("gemini/other.json"), false},
      {at("gemini/settings.json"), at("empty/settings.json"), false},
      {at("nowhere/a/settings.json"), at("nowhere/./a/settings.json"), true},
      {at("nowhere/a/settings.json"), at("nowhere/b/settings.json"), false},
  };
}

TEST(SameFile, ByTextAndByFolderInMemoryAndOnDisk) {
  testsupport::MemoryFileSystem memory;
  const std::string base = platform::JoinPath({"/h"});
  memory.AddFile(platform::JoinPath({base, "gemini/settings.json"}));
  memory.AddFile(platform::JoinPath({base, "gemini/other.json"}));
  memory.AddDir(platform::JoinPath({base, "empty"}));
  for (const Case& c : casesWithoutLinks(base)) expectBothWays(memory, c);

  testsupport::TempDir home;
  home.Write("gemini/settings.json", "{}");
  home.Write("gemini/other.json", "{}");
  fs::create_directories(home.Path() / "empty");
  for (const Case& c : casesWithoutLinks(home.Str())) expectBothWays(*platform::SystemFileSystem(), c);
}

TEST(SameFile, ThroughLinkedFolders) {
  testsupport::TempDir home;
  home.Write("gemini/settings.json", "{}");
  home.Write("gemini/other.json", "{}");
  fs::create_directories(home.Path() / "empty");
  auto at = [&](std::string_view rel) { return platform::JoinPath({home.Str(), rel}); };
  std::error_code ec;
  fs::create_directory_symlink(home.Path() / "gemini", home.Path() / "pi", ec);
  // Making links can need a right the user lacks, so the test is skipped, not failed.
  if (ec) GTEST_SKIP() << "folder links cannot be made here";
  fs::create_directory_symlink(home.Path() / "empty", home.Path() / "empty-link");

  // For empty-link/a/b.json the names b.json and a match in turn, until empty-link and empty both
  // exist and are compared as folders.
  const Case cases[] = {
      {at("pi/settings.json"), at("gemini/settings.json"), true},  // a linked folder, file there
      {at("pi/new.json"), at("gemini/new.json"), true},            // a linked folder, file not yet
      {at("empty-link/a/b.json"), at("empty/a/b.json"), true},     // deeper, nothing there yet
      {at("pi/new.json"), at("gemini/other.json"), false},
  };
  for (const Case& c : cases) expectBothWays(*platform::SystemFileSystem(), c);
}

}  // namespace
}  // namespace apply
