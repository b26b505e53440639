/*
 * Creates folders and a file through the platform calls in a temporary folder, then compares their
 * permission bits, read back with stat, with those requested.
 */
#include "platform/files.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

unsigned modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(FilesPosixTest, NewFoldersAndFilesGetExactlyTheBitsAsked) {
  testsupport::TempDir dir;
  // open and mkdir clear the bits set in the process-wide umask, so it is zero while creating.
  const mode_t old = ::umask(0);
  ASSERT_TRUE(MakeDirs(JoinPath({dir.Str(), "x", "y"}), 0700));
  ASSERT_TRUE(MakeDir(JoinPath({dir.Str(), "z"}), 0700));
  ASSERT_TRUE(WriteNewFile(JoinPath({dir.Str(), "f"}), "x", 0600));
  ::umask(old);
  EXPECT_EQ(modeOf(JoinPath({dir.Str(), "x"})), 0700u);
  EXPECT_EQ(modeOf(JoinPath({dir.Str(), "x", "y"})), 0700u);
  EXPECT_EQ(modeOf(JoinPath({dir.Str(), "z"})), 0700u);
  EXPECT_EQ(modeOf(JoinPath({dir.Str(), "f"})), 0600u);
}

}  // namespace
}  // namespace platform
