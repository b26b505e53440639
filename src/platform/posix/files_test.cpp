#include "platform/files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/paths.hpp"
#include "testsupport/posix/file_owner.hpp"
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

// Things that are not regular files are refused at once: a pipe without a
// writer would block a plain open for ever, a device would never end.
TEST(FilesPosixTest, ReadFileRefusesWhatIsNoRegularFileWithoutWaiting) {
  testsupport::TempDir dir;
  const std::string fifo = JoinPath({dir.Str(), "settings.json"});
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Str()}) {
    auto read = ReadFile(path);
    ASSERT_FALSE(read.has_value()) << path;
    EXPECT_NE(read.error().Message().find(path), std::string::npos) << read.error().Message();
    EXPECT_NE(read.error().Message().find("不是普通文件"), std::string::npos) << read.error().Message();
  }
}

TEST(FilesPosixTest, ReadFileStopsAtItsBound) {
  testsupport::TempDir dir;
  dir.Write("ten", "0123456789");
  const std::string ten = JoinPath({dir.Str(), "ten"});
  EXPECT_EQ(ReadFile(ten, 10).value_or("?"), "0123456789");
  auto over = ReadFile(ten, 9);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().Message(), "read " + ten + ": 文件大于 9 字节，没有读取");
  // A file that says it is empty but keeps giving bytes (as /proc files do)
  // is bounded all the same.
  auto proc = ReadFile("/proc/self/status", 16);
  ASSERT_FALSE(proc.has_value());
  EXPECT_NE(proc.error().Message().find("文件大于 16 字节"), std::string::npos);
  EXPECT_EQ(SizeText(std::size_t{32} << 20), "32 MiB");
  EXPECT_EQ(SizeText(kMaxReadBytes), "1 GiB");
}

TEST(FilesPosixTest, FinalTargetFollowsLinksToTheEnd) {
  testsupport::TempDir dir;
  const std::string d = dir.Str();
  dir.Write("dotfiles/claude/settings.json", "{}");
  ASSERT_TRUE(MakeDir(JoinPath({d, "home"}), 0700));
  ASSERT_EQ(::symlink("../dotfiles/claude/settings.json", JoinPath({d, "home/settings.json"}).c_str()), 0);
  ASSERT_EQ(::symlink(JoinPath({d, "home/settings.json"}).c_str(), JoinPath({d, "chain"}).c_str()), 0);
  ASSERT_EQ(::symlink("missing/x.json", JoinPath({d, "dangling"}).c_str()), 0);
  ASSERT_EQ(::symlink("loop-b", JoinPath({d, "loop-a"}).c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", JoinPath({d, "loop-b"}).c_str()), 0);
  struct Case {
    std::string path, want;
  } cases[] = {
      {JoinPath({d, "dotfiles/claude/settings.json"}), JoinPath({d, "dotfiles/claude/settings.json"})},
      {JoinPath({d, "none"}), JoinPath({d, "none"})},
      {JoinPath({d, "home/settings.json"}), d + "/home/../dotfiles/claude/settings.json"},
      {JoinPath({d, "chain"}), d + "/home/../dotfiles/claude/settings.json"},
      {JoinPath({d, "dangling"}), d + "/missing/x.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(FinalTarget(c.path).value_or("?"), c.want) << c.path;
  EXPECT_EQ(ReadFile(FinalTarget(JoinPath({d, "chain"})).value_or("?")).value_or("?"), "{}");
  EXPECT_FALSE(FinalTarget(JoinPath({d, "loop-a"})).has_value());
}

TEST(FilesPosixTest, ReadOnlyMeansNoOwnerWriteBitEvenForRoot) {
  testsupport::TempDir dir;
  dir.Write("ro", "x");
  dir.Write("rw", "x");
  ASSERT_EQ(::chmod(JoinPath({dir.Str(), "ro"}).c_str(), 0444), 0);
  ASSERT_EQ(::chmod(JoinPath({dir.Str(), "rw"}).c_str(), 0640), 0);
  ASSERT_EQ(::symlink("ro", JoinPath({dir.Str(), "link"}).c_str()), 0);
  EXPECT_EQ(IsReadOnly(JoinPath({dir.Str(), "ro"})).value_or(false), true);
  EXPECT_EQ(IsReadOnly(JoinPath({dir.Str(), "link"})).value_or(false), true);
  EXPECT_EQ(IsReadOnly(JoinPath({dir.Str(), "rw"})).value_or(true), false);
  EXPECT_EQ(IsReadOnly(JoinPath({dir.Str(), "none"})).error().Kind(), core::ErrorKind::NotFound);
}

using testsupport::OwnerOf;

// Run as root on a user's home, whatever is created belongs to that user.
TEST(FilesPosixTest, AsRootNewThingsTakeTheOwnerOfTheirFolder) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "needs root";
  testsupport::TempDir dir;
  const testsupport::FileOwner user = testsupport::kSomeUser;
  const std::string home = JoinPath({dir.Str(), "home"});
  ASSERT_TRUE(MakeDir(home, 0700));
  ASSERT_TRUE(testsupport::SetOwner(home, user));

  ASSERT_TRUE(MakeDirs(JoinPath({home, ".codex", "deep"}), 0700));
  ASSERT_TRUE(MakeDir(JoinPath({home, ".quelto-setup"}), 0700));
  ASSERT_TRUE(WriteNewFile(JoinPath({home, ".codex", "auth.json"}), "{}", 0600));
  for (const char* rel : {".codex", ".codex/deep", ".quelto-setup", ".codex/auth.json"}) {
    EXPECT_EQ(OwnerOf(JoinPath({home, rel})), user) << rel;
  }
  EXPECT_EQ(modeOf(JoinPath({home, ".codex", "auth.json"})), 0600u);

  // CopyOwner hands a replacement the owner of the file it replaces.
  dir.Write("root-file", "x");
  const std::string mine = JoinPath({dir.Str(), "root-file"});
  ASSERT_TRUE(CopyOwner(home, mine));
  EXPECT_EQ(OwnerOf(mine), user);
}

}  // namespace
}  // namespace platform
