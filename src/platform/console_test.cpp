/*
 * Opens the file-backed output in a temporary home to check that the folder chain is made on
 * demand, that a second open starts the file afresh, and that a path blocked by a plain file gives
 * no output.
 */
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

TEST(CliOutputFile, CreatesMissingFoldersAndReplacesTheLastRun) {
  testsupport::TempDir home;
  const std::string appDir = home.Str() + "/用户/.quelto-setup";

  auto first = OpenCliOutputFile(appDir);
  ASSERT_TRUE(first.has_value());
  // Longer than everything the second run writes, so leftover bytes would show in the final
  // comparison if the file were not truncated.
  first->write("an earlier, much longer run\nwith two lines\n");
  first->close();

  auto second = OpenCliOutputFile(appDir);
  ASSERT_TRUE(second.has_value());
  second->write("缺少 --key\n");
  second->write("second\r\n");
  second->close();
  second->write("after close");  // ignored, not a crash
  second->close();

  EXPECT_EQ(home.Read("用户/.quelto-setup/cli-output.txt"), "缺少 --key\nsecond\r\n");
}

TEST(CliOutputFile, FailsWhenTheFolderCannotBeMade) {
  testsupport::TempDir home;
  home.Write("blocker", "a file where the folder should be");
  EXPECT_FALSE(OpenCliOutputFile(home.Str() + "/blocker/.quelto-setup").has_value());
}

}  // namespace
}  // namespace platform
