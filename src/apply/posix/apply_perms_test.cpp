// Permission bits of what writing creates: owner-only for backups and new
// files, the present bits kept for files that are replaced. A backup that
// is the replaced file itself, linked into the owner-only backup folder,
// keeps that file's bits: only the folder leads to it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "apply/apply.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

// The mask drops the file type from st_mode and keeps the permission bits with setuid, setgid and
// sticky, so results compare directly with octal values such as 0640.
unsigned modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(ApplyPermsTest, ReplacedFilesKeepTheirBitsAndEverythingNewIsOwnerOnly) {
  testsupport::TempDir home;
  home.Write("shared.json", "old");
  const std::string shared = platform::JoinPath({home.Str(), "shared.json"});
  ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
  struct stat original;
  ASSERT_EQ(::stat(shared.c_str(), &original), 0);

  FileChange replace;
  replace.Path = shared;
  replace.Mode = Mode::Replace;
  replace.Existed = true;
  replace.Before = "old";
  replace.After = "new";
  FileChange create;
  create.Path = platform::JoinPath({home.Str(), ".codex", "auth.json"});
  create.Mode = Mode::Create;
  create.After = "{}";
  Env env;
  env.Home = home.Str();
  auto result = Apply(env, {replace, create}, "0.1.7", std::chrono::system_clock::now());
  ASSERT_TRUE(result.has_value()) << result.error().Message();

  EXPECT_EQ(home.Read("shared.json"), "new");
  EXPECT_EQ(modeOf(shared), 0640u);
  EXPECT_EQ(modeOf(create.Path), 0600u);
  EXPECT_EQ(modeOf(platform::JoinPath({home.Str(), ".codex"})), 0700u);
  EXPECT_EQ(modeOf(env.BackupRoot()), 0700u);
  EXPECT_EQ(modeOf(result->BackupDir), 0700u);
  const std::string backup = platform::JoinPath({result->BackupDir, "01-shared.json"});
  struct stat kept;
  ASSERT_EQ(::stat(backup.c_str(), &kept), 0);
  EXPECT_EQ(modeOf(backup), kept.st_ino == original.st_ino ? 0640u : 0600u);
  EXPECT_EQ(modeOf(platform::JoinPath({result->BackupDir, "manifest.json"})), 0600u);
}

}  // namespace
}  // namespace apply
