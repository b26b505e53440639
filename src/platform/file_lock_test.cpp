/*
 * Exercises LockFile and FileLock on a real file in a temporary folder, with one process playing
 * every holder. For the waiting cases a second thread asks for the lock with a long wait while the
 * main thread holds it; the main thread then lets go and collects the result. A result has two
 * layers: an error, or an optional that is empty when the lock was refused.
 */
#include "platform/file_lock.hpp"

#include <gtest/gtest.h>

#include <future>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class FileLockTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  // Must stay below dir: members are initialised in declaration order, and this one calls
  // dir.Str().
  std::string path = JoinPath({dir.Str(), "锁"});
};

TEST_F(FileLockTest, ASecondHolderWaitsThenGivesUpOrGetsIt) {
  auto first = LockFile(path, 0ms);
  ASSERT_TRUE(first.has_value()) << first.error().Message();
  ASSERT_TRUE(first->has_value());

  const auto start = Clock::now();
  auto refused = LockFile(path, 300ms);
  ASSERT_TRUE(refused.has_value()) << refused.error().Message();
  EXPECT_FALSE(refused->has_value());
  EXPECT_GE(Clock::now() - start, 300ms) << "it waited";

  // Let go while the second one waits: it gets the lock.
  auto second = std::async(std::launch::async, [&] { return LockFile(path, 5s); });
  // Gives the other thread time to start and find the lock taken.
  std::this_thread::sleep_for(200ms);
  // Empties the optional, which destroys the FileLock and so releases it.
  first->reset();
  auto got = second.get();
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_TRUE(got->has_value());
  EXPECT_TRUE(dir.Exists("锁"));
}

TEST_F(FileLockTest, AHolderThatRemovesTheFileLeavesTheWaiterANewOne) {
  auto first = LockFile(path, 0ms);
  ASSERT_TRUE(first.has_value() && first->has_value());
  auto waiter = std::async(std::launch::async, [&] { return LockFile(path, 5s); });
  std::this_thread::sleep_for(200ms);
  (*first)->RemoveAndRelease();
  auto got = waiter.get();
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  ASSERT_TRUE(got->has_value());
  // The waiter holds the lock on the file that is there now: a third one
  // is kept out.
  EXPECT_TRUE(dir.Exists("锁"));
  auto third = LockFile(path, 0ms);
  ASSERT_TRUE(third.has_value());
  EXPECT_FALSE(third->has_value());
}

TEST_F(FileLockTest, AMissingFolderOrAFolderInItsPlaceIsAnError) {
  auto missing = LockFile(JoinPath({dir.Str(), "no", "lock"}), 0ms);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().Kind(), core::ErrorKind::NotFound) << missing.error().Message();
  // Now a folder stands at the lock's own path.
  ASSERT_TRUE(MakeDirs(path, 0700));
  EXPECT_FALSE(LockFile(path, 0ms).has_value());
}

}  // namespace
}  // namespace platform
