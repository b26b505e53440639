// Two copies of the program on one home: the second waits for the first
// and, when the first keeps writing, gives up without touching anything.
#include "apply/write_lock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "apply/apply.hpp"
#include "apply/apply_fakes_test.hpp"
#include "apply/restore.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace apply {
namespace {

using namespace std::chrono_literals;

const core::TimePoint kNow = core::TimePoint(std::chrono::seconds(1740809109));

class WriteLockTest : public ::testing::Test {
 protected:
  Env env() const {
    Env e;
    e.Home = home.Str();
    return e;
  }
  FileChange change(const std::string& rel, const std::string& before, const std::string& after) {
    home.Write(rel, before);
    FileChange c;
    c.Path = platform::JoinPath({home.Str(), rel});
    c.Label = rel;
    c.Client = "codex";
    c.Mode = Mode::Merge;
    c.Existed = true;
    c.Before = before;
    c.After = after;
    return c;
  }
  // The lock as another copy holds it.
  WriteLock holdLock() {
    auto held = LockForWriting(env(), 0ms);
    EXPECT_TRUE(held.has_value()) << held.error().Message();
    return std::move(*held);
  }

  testsupport::TempDir home;
};

TEST_F(WriteLockTest, ApplyAndRestoreGiveUpWhileAnotherCopyWrites) {
  FileChange c = change(".codex/config.toml", "old", "new");
  ASSERT_TRUE(Apply(env(), {c}, "0.1.7", kNow).has_value());
  {
    WriteLock other = holdLock();
    FileChange again = change(".codex/config.toml", "new", "newer");
    const auto before = testing::SnapshotFiles(home.Path());
    auto applied = Apply(env(), {again}, "0.1.7", kNow + std::chrono::seconds(1));
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().Message(), kBusyMessage);
    auto restored = Restore(env());
    ASSERT_FALSE(restored.has_value());
    EXPECT_EQ(restored.error().Message(), kBusyMessage);
    EXPECT_EQ(testing::SnapshotFiles(home.Path()), before) << "nothing touched";
  }
  ASSERT_TRUE(Restore(env()).has_value()) << "the lock is free again";
  EXPECT_EQ(home.Read(".codex/config.toml"), "old");
}

TEST_F(WriteLockTest, ASecondCopyWaitsForTheFirstToFinish) {
  FileChange c = change(".codex/config.toml", "old", "new");
  auto other = std::make_unique<WriteLock>(holdLock());
  auto applied = std::async(std::launch::async, [&] { return Apply(env(), {c}, "0.1.7", kNow); });
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(home.Read(".codex/config.toml"), "old") << "nothing written while the other copy writes";
  other.reset();
  auto result = applied.get();
  ASSERT_TRUE(result.has_value()) << result.error().Message();
  EXPECT_EQ(home.Read(".codex/config.toml"), "new");
}

TEST_F(WriteLockTest, LettingGoLeavesNoLockFileAndNoFolderMadeForIt) {
  { WriteLock lock = holdLock(); }
  EXPECT_FALSE(home.Exists(".quelto-setup"));
  home.Write(".quelto-setup/cli-output.txt", "x");
  { WriteLock lock = holdLock(); }
  EXPECT_FALSE(home.Exists(".quelto-setup/lock"));
  EXPECT_EQ(home.Read(".quelto-setup/cli-output.txt"), "x") << "a folder that was there stays";
  // A folder made for the lock that a run then filled stays too.
  testsupport::TempDir other;
  Env e;
  e.Home = other.Str();
  {
    auto lock = LockForWriting(e, 0ms);
    ASSERT_TRUE(lock.has_value());
    other.Write(".quelto-setup/backups/x", "");
  }
  EXPECT_TRUE(other.Exists(".quelto-setup/backups/x"));
  EXPECT_FALSE(other.Exists(".quelto-setup/lock"));
}

}  // namespace
}  // namespace apply
