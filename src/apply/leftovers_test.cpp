#include "apply/leftovers.hpp"
#include "apply/apply_fakes_test.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "platform/paths.hpp"
#include "testsupport/memory_file_system.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

TEST(LeftoverTempName, OnlyTheNamesOurWritesUse) {
  for (const char* yes :
       {".config.toml.quelto-1.tmp", ".auth.json.quelto-9876543210.tmp", "..x.quelto-0.tmp"}) {
    EXPECT_TRUE(IsLeftoverTempName(yes)) << yes;
  }
  for (const char* no :
       {"config.toml.quelto-1.tmp", ".config.toml.quelto-.tmp", ".quelto-1.tmp", ".config.toml.quelto-1x.tmp",
        ".config.toml.quelto-1.tmp~", ".config.toml.tmp", ".config.toml.quelto-1.tmp.bak"}) {
    EXPECT_FALSE(IsLeftoverTempName(no)) << no;
  }
}

TEST(LeftoverTemps, OnlyPlainFilesOfTheFolderItself) {
  testsupport::MemoryFileSystem files;
  const std::string codex = platform::JoinPath({"/h", ".codex"});
  const auto in = [&](std::string_view rel) { return platform::JoinPath({codex, rel}); };
  files.AddFile(in(".config.toml.quelto-12.tmp"));
  files.AddFile(in(".auth.json.quelto-7.tmp"));
  files.AddFile(in("config.toml"));
  files.AddDir(in(".sessions.quelto-3.tmp"));                    // a folder of that name is not ours
  files.AddFile(in("sub/.config.toml.quelto-5.tmp"));            // nor what lies deeper
  files.AddFile(platform::JoinPath({"/h", ".x.quelto-1.tmp"}));  // nor the parent's
  EXPECT_EQ(leftoverTempsIn(files, codex),
            (std::vector<std::string>{in(".auth.json.quelto-7.tmp"), in(".config.toml.quelto-12.tmp")}));
  EXPECT_TRUE(leftoverTempsIn(files, in("missing")).empty());
}

TEST(LeftoverTemps, ThoseBesideALinksTargetGoToo) {
  testsupport::TempDir home;
  home.Write("dotfiles/settings.json", "{}");
  home.Write("dotfiles/.settings.json.quelto-4.tmp", "key inside");
  home.Write(".claude/.settings.json.quelto-5.tmp", "key inside");
  home.Write("elsewhere/x", "mine");
  std::error_code ec;
  std::filesystem::create_symlink(home.Path() / "dotfiles" / "settings.json",
                                  home.Path() / ".claude" / "settings.json", ec);
  if (ec) GTEST_SKIP() << "links cannot be made here";
  // A link that carries a leftover's name is not ours.
  std::filesystem::create_symlink(home.Path() / "elsewhere" / "x",
                                  home.Path() / ".claude" / ".x.quelto-6.tmp");

  removeLeftoverTemps(testing::SystemWrites(),
                      {platform::JoinPath({home.Str(), ".claude", "settings.json"})});
  EXPECT_FALSE(home.Exists("dotfiles/.settings.json.quelto-4.tmp"));
  EXPECT_FALSE(home.Exists(".claude/.settings.json.quelto-5.tmp"));
  EXPECT_TRUE(std::filesystem::is_symlink(home.Path() / ".claude" / ".x.quelto-6.tmp"));
  EXPECT_EQ(home.Read("elsewhere/x"), "mine");
  EXPECT_EQ(home.Read("dotfiles/settings.json"), "{}");
}

}  // namespace
}  // namespace apply
