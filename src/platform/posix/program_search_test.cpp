/*
 * Checks LookPath against real files in two temporary folders, with PATH replaced for the length
 * of the test. ScopedPath changes the variable of the whole process and restores it when the test
 * ends.
 */
#include "platform/program_search.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

// Sets PATH for one test and puts the old value back.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old, had_ = true;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (had_) {
      ::setenv("PATH", old_.c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(LookPath, FirstExecutableFileOnPath) {
  testsupport::TempDir a, b;
  a.Write("tool", "not executable");
  a.Write("dir/x", "");
  b.Write("tool", "#!/bin/sh\n");
  std::string found = b.Str() + "/tool";
  ::chmod(found.c_str(), 0755);
  ::chmod((a.Str() + "/dir").c_str(), 0755);
  // PATH holds a, an empty entry, a relative one and b with a closing slash. The tool in a, left
  // without an execute bit, must be passed over, and the match with found shows that b's slash is
  // not doubled.
  ScopedPath path(a.Str() + "::relative:" + b.Str() + "/");
  core::Result<std::string> got = LookPath("tool");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, found);

  core::Result<std::string> missing = LookPath("dir");
  ASSERT_FALSE(missing.has_value()) << "a folder is not a program";
  EXPECT_TRUE(missing.error().HasKind(core::ErrorKind::NotFound));
  EXPECT_TRUE(LookPath(found).has_value());
  EXPECT_FALSE(LookPath("").has_value());
  EXPECT_FALSE(IsWindows());
}

}  // namespace
}  // namespace platform
