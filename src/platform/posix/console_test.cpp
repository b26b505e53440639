#include "platform/console.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

mode_t modeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(CliOutputFile, FolderAndFileAreOwnerOnly) {
  testsupport::TempDir home;
  const mode_t old = ::umask(0);  // so that only our own modes count
  auto out = OpenCliOutputFile(home.Str() + "/a/.quelto-setup");
  ::umask(old);
  ASSERT_TRUE(out.has_value());
  out->close();
  EXPECT_EQ(modeOf(home.Str() + "/a"), 0700u);
  EXPECT_EQ(modeOf(home.Str() + "/a/.quelto-setup"), 0700u);
  EXPECT_EQ(modeOf(home.Str() + "/a/.quelto-setup/cli-output.txt"), 0600u);
}

// With standard output closed (a program started without one), the output
// goes to the file under $HOME. Runs in a child process so that closing
// stdout and changing HOME stay there.
TEST(CliOutputDeathTest, WithoutStdoutWritesTheFileUnderHome) {
  // "fast" style: the child is a fork and sees this test's temporary folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  testsupport::TempDir home;
  const std::string dir = home.Str();
  EXPECT_EXIT(
      {
        ::setenv("HOME", dir.c_str(), 1);
        ::close(STDOUT_FILENO);
        TextOutput out = OpenCliOutput();
        out.write("无法确定用户目录： x\n");
        out.close();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(home.Read(".quelto-setup/cli-output.txt"), "无法确定用户目录： x\n");
}

}  // namespace
}  // namespace platform
