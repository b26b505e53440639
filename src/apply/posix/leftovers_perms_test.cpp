// A leftover temporary file that cannot be removed keeps its mode: a file
// named like a leftover may be another writer's, renamed into place at that
// moment, and a mode set on it would end up on the client's file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "apply/leftovers.hpp"
#include "platform/file_writes.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/posix/file_owner.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

TEST(LeftoverTemps, OneThatCannotBeRemovedKeepsItsMode) {
  testsupport::TempDir dir;
  const std::string folder = platform::JoinPath({dir.Str(), "f"});
  ASSERT_TRUE(platform::MakeDirs(folder, 0755));
  ASSERT_EQ(::chmod(dir.Str().c_str(), 0755), 0);
  const std::string temp = platform::JoinPath({folder, ".settings.json.quelto-77.tmp"});
  ASSERT_TRUE(platform::WriteNewFile(temp, "{}", 0644));
  ASSERT_EQ(::chmod(temp.c_str(), 0644), 0);
  const std::vector<std::string> targets = {platform::JoinPath({folder, "settings.json"})};

  if (testsupport::RunningAsRoot()) {
    // As another user, who owns the file but may not change the folder.
    ASSERT_TRUE(testsupport::SetOwner(temp, testsupport::kSomeUser));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(testsupport::kSomeUser.gid) != 0 || ::setuid(testsupport::kSomeUser.uid) != 0) ::_exit(2);
      removeLeftoverTemps(*platform::SystemFileWrites(), targets);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    removeLeftoverTemps(*platform::SystemFileWrites(), targets);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  }
  struct stat st;
  ASSERT_EQ(::stat(temp.c_str(), &st), 0) << "it could not be removed";
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace apply
