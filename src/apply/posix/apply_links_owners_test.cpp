// Writing and restoring through symbolic links, and owners kept when the
// program runs as root on a user's home.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "apply/apply.hpp"
#include "apply/apply_atomic.hpp"
#include "apply/apply_fakes_test.hpp"
#include "apply/restore.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/posix/file_owner.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

std::string linkTarget(const std::string& path) {
  char buf[4096];
  ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? std::string("<no link>") : std::string(buf, static_cast<size_t>(n));
}

FileChange change(const std::string& path, bool existed, std::string before, std::string after) {
  FileChange c;
  c.Path = path;
  c.Label = "配置";
  c.Mode = existed ? Mode::Merge : Mode::Create;
  c.Existed = existed;
  c.Before = std::move(before);
  c.After = std::move(after);
  return c;
}

class ApplyLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Home = platform::JoinPath({root.Str(), "home"});
    ASSERT_TRUE(platform::MakeDirs(platform::JoinPath({env.Home, ".claude"}), 0700));
    ASSERT_TRUE(platform::MakeDirs(platform::JoinPath({root.Str(), "dotfiles"}), 0700));
  }
  std::string home(const std::string& rel) const { return platform::JoinPath({env.Home, rel}); }
  std::string dot(const std::string& rel) const { return platform::JoinPath({root.Str(), "dotfiles", rel}); }
  void link(const std::string& target, const std::string& at) const {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
  }
  std::size_t filesIn(const std::string& dir) const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(platform::PathFromUtf8(dir)))
      n += !e.is_directory();
    return n;
  }

  testsupport::TempDir root;
  Env env;
};

// The link stays a link into the dotfiles folder; its target gets the new
// bytes and, on restore, the old ones back.
TEST_F(ApplyLinksTest, ALinkedFileIsWrittenAndRestoredThroughTheLink) {
  ASSERT_TRUE(platform::WriteNewFile(dot("settings.json"), "{\"mine\": 1}\n", 0640));
  link("../../dotfiles/settings.json", home(".claude/settings.json"));
  // A chain: the state file links to a link.
  ASSERT_TRUE(platform::WriteNewFile(dot("state.json"), "{}\n", 0600));
  link(dot("state.json"), dot("state-link.json"));
  link(dot("state-link.json"), home(".claude.json"));

  auto applied = Apply(env,
                       {change(home(".claude/settings.json"), true, "{\"mine\": 1}\n", "{\"ours\": 2}\n"),
                        change(home(".claude.json"), true, "{}\n", "{\"done\": true}\n")},
                       "0.1.7", std::chrono::system_clock::now());
  ASSERT_TRUE(applied.has_value()) << applied.error().Message();
  EXPECT_EQ(linkTarget(home(".claude/settings.json")), "../../dotfiles/settings.json");
  EXPECT_EQ(linkTarget(home(".claude.json")), dot("state-link.json"));
  EXPECT_EQ(linkTarget(dot("state-link.json")), dot("state.json"));
  EXPECT_EQ(platform::ReadFile(dot("settings.json")).value_or(""), "{\"ours\": 2}\n");
  EXPECT_EQ(platform::ReadFile(dot("state.json")).value_or(""), "{\"done\": true}\n");
  EXPECT_EQ(platform::FilePerms(dot("settings.json")).value_or(0), 0640u);
  EXPECT_EQ(platform::ReadFile(platform::JoinPath({applied->BackupDir, "01-settings.json"})).value_or(""),
            "{\"mine\": 1}\n");
  // The temporary file lived beside the final target and is gone.
  EXPECT_EQ(filesIn(platform::JoinPath({root.Str(), "dotfiles"})), 3u);
  EXPECT_EQ(filesIn(home(".claude")), 1u);

  auto restored = Restore(env);
  ASSERT_TRUE(restored.has_value()) << restored.error().Message();
  EXPECT_EQ(linkTarget(home(".claude/settings.json")), "../../dotfiles/settings.json");
  EXPECT_EQ(linkTarget(home(".claude.json")), dot("state-link.json"));
  EXPECT_EQ(platform::ReadFile(dot("settings.json")).value_or(""), "{\"mine\": 1}\n");
  EXPECT_EQ(platform::ReadFile(dot("state.json")).value_or(""), "{}\n");
}

// A dangling link gets its target created; restoring deletes that target
// and leaves the link dangling as it was.
TEST_F(ApplyLinksTest, ADanglingLinkGetsItsTargetAndRestoreTakesItAway) {
  link(dot("settings.json"), home(".claude/settings.json"));
  auto applied = Apply(env, {change(home(".claude/settings.json"), false, "", "{}\n")}, "0.1.7",
                       std::chrono::system_clock::now());
  ASSERT_TRUE(applied.has_value()) << applied.error().Message();
  EXPECT_EQ(linkTarget(home(".claude/settings.json")), dot("settings.json"));
  EXPECT_EQ(platform::ReadFile(dot("settings.json")).value_or(""), "{}\n");
  EXPECT_EQ(platform::FilePerms(dot("settings.json")).value_or(0), 0600u);

  ASSERT_TRUE(Restore(env).has_value());
  EXPECT_EQ(linkTarget(home(".claude/settings.json")), dot("settings.json"));
  EXPECT_FALSE(platform::ReadFile(dot("settings.json")).has_value());
}

// No folder at the far end: the run stops with a message naming both paths,
// makes no folders there and undoes the file written before.
TEST_F(ApplyLinksTest, ALinkIntoAMissingFolderIsAClearErrorAndTheRunIsUndone) {
  link(dot("gone/settings.json"), home(".claude/settings.json"));
  auto applied = Apply(env,
                       {change(home(".claude/CLAUDE.md"), false, "", "x\n"),
                        change(home(".claude/settings.json"), false, "", "{}\n")},
                       "0.1.7", std::chrono::system_clock::now());
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error().Message(), "写入 " + home(".claude/settings.json") + " 失败：" +
                                           home(".claude/settings.json") + " 是指向 " +
                                           dot("gone/settings.json") +
                                           " 的链接，链接目标所在的文件夹不存在；已把之前改过的配置恢复原样");
  EXPECT_FALSE(platform::ReadFile(home(".claude/CLAUDE.md")).has_value());
  EXPECT_FALSE(platform::FilePerms(dot("gone")).has_value());
  EXPECT_EQ(linkTarget(home(".claude/settings.json")), dot("gone/settings.json"));
}

// A client folder that links to nothing (".pi" -> missing/pi): the error
// names the link instead of saying that ".pi" already exists.
TEST_F(ApplyLinksTest, AFolderLinkToNothingIsNamed) {
  link("missing/pi", home(".pi"));
  auto written = writeFileAtomic(testing::SystemWrites(), home(".pi/agent/models.json"), "{}\n");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().Message(),
            home(".pi") + " 是指向 " + home("missing/pi") + " 的链接，链接目标不存在");
  EXPECT_FALSE(platform::FilePerms(home("missing")).has_value());
}

using testsupport::OwnerOf;

// The sudo case: root writes into a home owned by someone else.
TEST_F(ApplyLinksTest, AsRootEveryFileKeepsOrTakesTheUsersOwner) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "needs root";
  const testsupport::FileOwner user = testsupport::kSomeUser;
  const testsupport::FileOwner shared{user.uid, 4323};
  ASSERT_TRUE(testsupport::SetOwner(env.Home, user));
  ASSERT_TRUE(testsupport::SetOwner(home(".claude"), user));
  ASSERT_TRUE(platform::WriteNewFile(home(".claude/settings.json"), "{}\n", 0640));
  ASSERT_TRUE(testsupport::SetOwner(home(".claude/settings.json"), shared));

  auto applied = Apply(env,
                       {change(home(".claude/settings.json"), true, "{}\n", "{\"a\": 1}\n"),
                        change(home(".codex/auth.json"), false, "", "{}\n")},
                       "0.1.7", std::chrono::system_clock::now());
  ASSERT_TRUE(applied.has_value()) << applied.error().Message();
  EXPECT_EQ(OwnerOf(home(".claude/settings.json")), shared);
  EXPECT_EQ(platform::FilePerms(home(".claude/settings.json")).value_or(0), 0640u);
  for (const std::string& p :
       {home(".codex"), home(".codex/auth.json"), home(".quelto-setup"), env.BackupRoot(), applied->BackupDir,
        platform::JoinPath({applied->BackupDir, "01-settings.json"}),
        platform::JoinPath({applied->BackupDir, "manifest.json"})}) {
    EXPECT_EQ(OwnerOf(p), user) << p;
  }

  // Restore writes the old bytes back with the same owner, and its rewritten
  // manifest stays the user's.
  ASSERT_TRUE(Restore(env).has_value());
  EXPECT_EQ(platform::ReadFile(home(".claude/settings.json")).value_or(""), "{}\n");
  EXPECT_EQ(OwnerOf(home(".claude/settings.json")), shared);
  EXPECT_EQ(OwnerOf(platform::JoinPath({applied->BackupDir, "manifest.json"})), user);
  EXPECT_FALSE(platform::ReadFile(home(".codex/auth.json")).has_value());
}

}  // namespace
}  // namespace apply
