// When the prepared plan stops describing the files: after a restore put
// them back, and after the plan was written once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_fixture_test.hpp"

namespace app {
namespace {

using testing::Fixture;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kKey;

// Written, then restored: the plan and the write are gone, so "备份并写入"
// can neither write the old plan over the restored files nor report it.
TEST(AppPlanEnd, ARestoreEndsThePlanAndTheWrite) {
  Fixture f;
  f.Start("openai");
  f.sys.home.Write(".codex/config.toml", "# mine\nmodel = \"o3\"\n");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"codex"}, "default", "").ok);
  ASSERT_TRUE(f.A().Apply().ok);
  EXPECT_THAT(f.A().RunningApps(), IsEmpty());

  RestoreView restored = f.A().Restore();
  ASSERT_TRUE(restored.ok) << restored.error;
  ApplyView again = f.A().Apply();
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, "请先生成配置");
  EXPECT_EQ(f.sys.home.Read(".codex/config.toml"), "# mine\nmodel = \"o3\"\n");
  EXPECT_THAT(f.A().Diagnostics(), ::testing::Not(HasSubstr("备份目录"))) << "no last write in the report";

  // Preparing again plans against the restored files and writes them.
  PrepareView fresh = f.A().Prepare({"codex"}, "default", "");
  ASSERT_TRUE(fresh.ok) << fresh.error;
  EXPECT_EQ(fresh.changes[0].mode, "merge");
  ApplyView written = f.A().Apply();
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_FALSE(written.written.empty());
}

// A plan prepared before a write of the same files, restored from the side
// bar in between: nothing is written from it.
TEST(AppPlanEnd, ARestoreBeforeTheWriteEndsThePlanToo) {
  Fixture f;
  f.Start("openai");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"codex"}, "default", "").ok);
  ASSERT_TRUE(f.A().Apply().ok);
  ASSERT_TRUE(f.A().Prepare({"codex"}, "cn", "").ok);
  ASSERT_TRUE(f.A().Restore().ok);
  EXPECT_EQ(f.A().Apply().error, "请先生成配置");
  EXPECT_FALSE(f.sys.home.Exists(".codex/config.toml")) << "the restore removed what the first write created";
}

// Our own write is not "changed after planning": a second Apply of the same
// plan says it was written already, and writes nothing.
TEST(AppPlanEnd, ARepeatedApplySaysThePlanWasWritten) {
  Fixture f;
  f.Start("openai");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"codex"}, "default", "").ok);
  ApplyView first = f.A().Apply();
  ASSERT_TRUE(first.ok) << first.error;
  const std::string written = f.sys.home.Read(".codex/config.toml");

  ApplyView second = f.A().Apply();
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.error, "这份配置已经写入过了，没有再写一次；要重新写入，请重新生成配置");
  EXPECT_EQ(f.sys.home.Read(".codex/config.toml"), written);
  EXPECT_TRUE(f.A().HasBackup());
  // One backup only: the repeat made none.
  RestoreView r = f.A().Restore();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.more);

  // A new plan (also a new pass) may be written again.
  ASSERT_TRUE(f.A().Prepare({"codex"}, "default", "").ok);
  EXPECT_TRUE(f.A().Apply().ok);
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  EXPECT_EQ(f.A().Apply().error, "请先生成配置");
}

// A restore that fails part way names what it put back and what it left,
// and the plan is gone all the same: some files are back.
TEST(AppPlanEnd, ARestoreThatFailsPartWaySaysHowFarItGot) {
  Fixture f;
  f.Start("openai");
  f.sys.home.Write(".codex/config.toml", "# mine\n");
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_TRUE(f.A().Prepare({"codex"}, "default", "").ok);
  ApplyView written = f.A().Apply();
  ASSERT_TRUE(written.ok) << written.error;
  // The user put a folder where our auth.json was: it can be neither read
  // nor saved aside, so restoring leaves it.
  const auto auth = f.sys.home.Path() / ".codex" / "auth.json";
  std::filesystem::remove(auth);
  std::filesystem::create_directories(auth / "inside");

  RestoreView v = f.A().Restore();
  EXPECT_FALSE(v.ok);
  EXPECT_THAT(v.error, ::testing::StartsWith("恢复失败："));
  EXPECT_EQ(v.notRestored, std::vector<std::string>{auth.string()});
  EXPECT_EQ(v.restored, std::vector<std::string>{(f.sys.home.Path() / ".codex" / "config.toml").string()});
  EXPECT_EQ(v.removed.size(), written.written.size() - 2) << "the created catalog is removed";
  EXPECT_EQ(f.sys.home.Read(".codex/config.toml"), "# mine\n");
  EXPECT_EQ(f.A().Apply().error, "请先生成配置");
  EXPECT_TRUE(f.A().HasBackup()) << "offered again";
}

}  // namespace
}  // namespace app
