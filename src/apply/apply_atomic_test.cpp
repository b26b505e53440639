/*
 * Runs the atomic write, its staged halves and the delete against real files in a temporary home.
 * Each test looks at the result or error of a call and then at the folder itself, counting regular
 * files, because a forgotten temporary file would show up there and nowhere in the returned
 * status. The cases cover a plain write, a rename that fails, a read-only target, and a staged
 * write that is committed, dropped or refused.
 */
#include "apply/apply_atomic.hpp"
#include "apply/apply_fakes_test.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

TEST(WriteFileAtomicTest, CreatesMissingFoldersAndReplacesWhole) {
  testsupport::TempDir home;
  const std::string target = platform::JoinPath({home.Str(), "新 folder", "sub", "config.toml"});
  ASSERT_TRUE(writeFileAtomic(testing::SystemWrites(), target, "a long first content\n"));
  // The second content is shorter than the first, so writing over the old file in place would
  // leave a tail of it behind.
  ASSERT_TRUE(writeFileAtomic(testing::SystemWrites(), target, "short"));
  EXPECT_EQ(platform::ReadFile(target).value_or(""), "short");
  auto names = platform::ListFolders(platform::JoinPath({home.Str(), "新 folder", "sub"}));
  ASSERT_TRUE(names.has_value());
  EXPECT_TRUE(names->empty());
  std::size_t files = 0;
  // Temporary files are created in the target's own folder, so a count of one means both writes
  // cleaned up after themselves.
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::PathFromUtf8(platform::ParentPath(target)))) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 1u);
}

TEST(WriteFileAtomicTest, LeavesNoTemporaryFileWhenTheRenameFails) {
  testsupport::TempDir home;
  const std::string target = platform::JoinPath({home.Str(), "config.toml"});
  // Staging still works here because the temporary file goes into the home beside this folder; the
  // failure comes only at the rename, and commitFile must then discard the file.
  ASSERT_TRUE(
      platform::MakeDirs(platform::JoinPath({target, "inside"}), 0700));  // a non-empty folder in the way
  auto written = writeFileAtomic(testing::SystemWrites(), target, "x");
  ASSERT_FALSE(written.has_value());
  auto names = platform::ListFolders(home.Str());
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(names->size(), 1u);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 0u);
}

// A file the user made read-only is neither replaced nor deleted, even where
// the folder would let a rename or an unlink through.
TEST(WriteFileAtomicTest, ReadOnlyFilesAreNeverReplacedOrDeleted) {
  testsupport::TempDir home;
  home.Write("settings.json", "mine");
  const std::string target = platform::JoinPath({home.Str(), "settings.json"});
  ASSERT_TRUE(platform::SetFilePerms(target, 0444));
  // The refusal comes before a temporary file is created, which is why the count below stays at
  // one.
  auto written = writeFileAtomic(testing::SystemWrites(), target, "ours");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().Message(), readOnlyError().Message());
  auto removed = removeFile(testing::SystemWrites(), target);
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error().Message(), readOnlyError().Message());
  EXPECT_EQ(platform::ReadFile(target).value_or(""), "mine");
  EXPECT_EQ(platform::IsReadOnly(target).value_or(false), true);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);

  // With the write bit back the same call deletes the file, and the repeat finds nothing and gives
  // NotFound.
  ASSERT_TRUE(platform::SetFilePerms(target, 0600));
  ASSERT_TRUE(removeFile(testing::SystemWrites(), target));
  EXPECT_EQ(removeFile(testing::SystemWrites(), target).error().Kind(), core::ErrorKind::NotFound);
}

// A staged write holds the new bytes beside the target, with the target's
// bits, and changes nothing else until it is committed; one given up
// leaves nothing. Staging makes no folders.
TEST(WriteFileAtomicTest, AStagedWriteTakesEffectOnlyWhenCommitted) {
  testsupport::TempDir home;
  home.Write("settings.json", "old");
  const std::string target = platform::JoinPath({home.Str(), "settings.json"});
  // 0640 differs from the 0600 a temporary file is created with, so equal bits further down show
  // that they were copied from the target.
  ASSERT_TRUE(platform::SetFilePerms(target, 0640));
  const std::string_view pieces[] = {"n", "ew"};

  auto staged = stageFile(testing::SystemWrites(), target, pieces);
  ASSERT_TRUE(staged.has_value()) << staged.error().Message();
  EXPECT_EQ(staged->target, target);
  EXPECT_EQ(platform::ParentPath(staged->temp), home.Str());
  EXPECT_EQ(platform::ReadFile(staged->temp).value_or(""), "new");
  // The fallbacks 0 and 1 differ, so two failed lookups cannot pass as equal.
  EXPECT_EQ(platform::FilePerms(staged->temp).value_or(0), platform::FilePerms(target).value_or(1));
  EXPECT_EQ(home.Read("settings.json"), "old");
  ASSERT_TRUE(commitFile(testing::SystemWrites(), *staged));
  EXPECT_EQ(home.Read("settings.json"), "new");
  // The rename moved the temporary file, so its old name must be gone.
  EXPECT_FALSE(platform::FilePerms(staged->temp).has_value());

  auto dropped = stageFile(testing::SystemWrites(), target, pieces);
  ASSERT_TRUE(dropped.has_value());
  discardFile(testing::SystemWrites(), *dropped);
  EXPECT_FALSE(platform::FilePerms(dropped->temp).has_value());
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);

  // The folder is missing and stageFile makes none, so creating the temporary file fails; the path
  // is no link, so that error's kind comes through unchanged.
  auto nowhere =
      stageFile(testing::SystemWrites(), platform::JoinPath({home.Str(), "new folder", "x.json"}), pieces);
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_EQ(nowhere.error().Kind(), core::ErrorKind::NotFound);
  EXPECT_FALSE(home.Exists("new folder"));
}

}  // namespace
}  // namespace apply
