#include "apply/same_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

namespace fs = std::filesystem;

TEST(SameFile, ByTextByLinkAndByFolder) {
  testsupport::TempDir home;
  home.Write("gemini/settings.json", "{}");
  home.Write("gemini/other.json", "{}");
  fs::create_directories(home.Path() / "empty");
  auto at = [&](std::string_view rel) { return platform::JoinPath({home.Str(), rel}); };
  std::error_code ec;
  fs::create_directory_symlink(home.Path() / "gemini", home.Path() / "pi", ec);
  const bool links = !ec;
  fs::create_directory_symlink(home.Path() / "empty", home.Path() / "empty-link", ec);

  struct Case {
    std::string a, b;
    bool same;
    bool needsLinks;
  };
  const Case cases[] = {
      {at("gemini/settings.json"), at("gemini/settings.json"), true, false},
      {at("gemini/settings.json"), at("gemini/./x/../settings.json"), true, false},
      {at("gemini/settings.json"), at("gemini/other.json"), false, false},
      {at("gemini/settings.json"), at("empty/settings.json"), false, false},
      {at("nowhere/a/settings.json"), at("nowhere/./a/settings.json"), true, false},
      {at("nowhere/a/settings.json"), at("nowhere/b/settings.json"), false, false},
      {at("pi/settings.json"), at("gemini/settings.json"), true, true},  // a linked folder, file there
      {at("pi/new.json"), at("gemini/new.json"), true, true},            // a linked folder, file not yet
      {at("empty-link/a/b.json"), at("empty/a/b.json"), true, true},     // deeper, nothing there yet
      {at("pi/new.json"), at("gemini/other.json"), false, true},
  };
  for (const Case& c : cases) {
    if (c.needsLinks && !links) continue;
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
  if (!links) GTEST_SKIP() << "folder links cannot be made here";
}

}  // namespace
}  // namespace apply
