#include "platform/files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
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

// A backup made without copying: a clone or a link holds the bytes, and a
// target then replaced by a rename leaves them as they were. Where that is
// not safe or not possible nothing is made and nothing is left.
TEST(FilesPosixTest, CloneOrLinkFileMakesABackupOrNothing) {
  testsupport::TempDir dir;
  auto at = [&](const std::string& rel) { return JoinPath({dir.Str(), rel}); };
  dir.Write("target", "old bytes");
  ::chmod(at("target").c_str(), 0644);
  ASSERT_TRUE(MakeDir(at("run"), 0700));
  ASSERT_TRUE(CloneOrLinkFile(at("target"), at("run/copy")));
  EXPECT_EQ(dir.Read("run/copy"), "old bytes");
  struct stat target, copy;
  ASSERT_EQ(::stat(at("target").c_str(), &target), 0);
  ASSERT_EQ(::stat(at("run/copy").c_str(), &copy), 0);
  // A link shares the file itself; a clone is a file of its own, owner-only.
  if (copy.st_ino != target.st_ino) {
    EXPECT_EQ(copy.st_mode & 07777, 0600u);
  }
  ASSERT_TRUE(WriteNewFile(at("new"), "new bytes", 0644));
  ASSERT_TRUE(RenameReplace(at("new"), at("target")));
  EXPECT_EQ(dir.Read("target"), "new bytes");
  EXPECT_EQ(dir.Read("run/copy"), "old bytes");

  // What is not made, each from a fresh start.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string from;
  };
  const Case cases[] = {
      {"a file with a second name, which could change the shared bytes",
       [&] { ASSERT_EQ(::link(at("target").c_str(), at("second").c_str()), 0); }, at("target")},
      {"a symbolic link", [&] { ASSERT_EQ(::symlink("target", at("link").c_str()), 0); }, at("link")},
      {"a folder", [] {}, at("run")},
      {"nothing", [] {}, at("missing")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)RemoveFile(at("run/copy"));
    c.arrange();
    EXPECT_FALSE(CloneOrLinkFile(c.from, at("run/copy")));
    EXPECT_FALSE(FilePerms(at("run/copy")).has_value()) << "something was left";
  }
  // A name that is taken keeps what it holds.
  dir.Write("run/taken", "mine");
  (void)RemoveFile(at("second"));
  EXPECT_FALSE(CloneOrLinkFile(at("target"), at("run/taken")));
  EXPECT_EQ(dir.Read("run/taken"), "mine");
}

// A file on another file system can be neither cloned nor linked here.
TEST(FilesPosixTest, CloneOrLinkFileAcrossFileSystemsMakesNothing) {
  testsupport::TempDir dir;
  struct stat here, shm;
  if (::stat(dir.Str().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const std::string far = "/dev/shm/quelto-clone-test-" + std::to_string(::getpid());
  ASSERT_TRUE(WriteNewFile(far, "bytes", 0600));
  const std::string copy = JoinPath({dir.Str(), "copy"});
  EXPECT_FALSE(CloneOrLinkFile(far, copy));
  EXPECT_FALSE(FilePerms(copy).has_value());
  (void)RemoveFile(far);
}

// Run as root, a link would keep the owner of the file, not that of the
// folder: a file of another owner is not linked.
TEST(FilesPosixTest, AsRootOnlyAFileOfTheFoldersOwnerIsLinked) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "needs root";
  testsupport::TempDir dir;
  const testsupport::FileOwner user{testsupport::kSomeUser.uid, testsupport::kSomeUser.uid};
  const std::string home = JoinPath({dir.Str(), "home"});
  ASSERT_TRUE(MakeDir(home, 0700));
  ASSERT_TRUE(testsupport::SetOwner(home, user));
  dir.Write("home/state.json", "x");
  const std::string state = JoinPath({home, "state.json"});
  const std::string copy = JoinPath({home, "copy"});
  for (const testsupport::FileOwner& owner : {testsupport::kSomeUser, testsupport::FileOwner{0, 0}}) {
    ASSERT_TRUE(testsupport::SetOwner(state, owner));
    if (CloneOrLinkFile(state, copy)) {
      struct stat a, b;
      ASSERT_EQ(::stat(state.c_str(), &a), 0);
      ASSERT_EQ(::stat(copy.c_str(), &b), 0);
      EXPECT_NE(a.st_ino, b.st_ino) << "linked a file of " << owner;
      EXPECT_EQ(OwnerOf(copy), user);
      ASSERT_TRUE(RemoveFile(copy));
    }
  }
  ASSERT_TRUE(testsupport::SetOwner(state, user));
  ASSERT_TRUE(CloneOrLinkFile(state, copy));
  EXPECT_EQ(OwnerOf(copy), user);
}

}  // namespace
}  // namespace platform
