/*
 * Checks deadlines, cancellation through a chain of contexts, and waking a waiting thread. The
 * timing tests use short real waits with generous upper bounds.
 */
#include "core/context.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace core {
namespace {

using namespace std::chrono_literals;

TEST(Context, BackgroundIsNeverDone) {
  auto ctx = Context::Background();
  EXPECT_FALSE(ctx.Done());
  EXPECT_FALSE(ctx.Err().has_value());
  EXPECT_FALSE(ctx.Deadline().has_value());
  EXPECT_FALSE(ctx.WaitFor(1ms));
}

TEST(Context, DeadlinePassesAndReportsDeadlineExceeded) {
  auto ctx = Context::Background().WithTimeout(20ms);
  EXPECT_FALSE(ctx.Done());
  // Returns after about 20 ms; the five seconds only limit a failing run.
  EXPECT_TRUE(ctx.WaitFor(5s));
  ASSERT_TRUE(ctx.Err().has_value());
  EXPECT_TRUE(ctx.Err()->Is(ErrDeadlineExceeded()));
  // Clamped to zero although the deadline has already passed.
  EXPECT_EQ(*ctx.Remaining(), Context::Clock::duration::zero());
}

TEST(Context, ChildTakesTheEarlierDeadline) {
  auto parent = Context::Background().WithTimeout(50ms);
  auto child = parent.WithTimeout(10s);
  EXPECT_EQ(child.Deadline(), parent.Deadline());
  auto tighter = parent.WithTimeout(1ms);
  EXPECT_LT(*tighter.Deadline(), *parent.Deadline());
}

TEST(Context, CancelReachesDescendantsButNotParent) {
  auto root = Context::Background();
  auto mid = root.WithCancel();
  auto leaf = mid.WithTimeout(10s);
  int calls = 0;
  leaf.OnCancel([&] { ++calls; });
  mid.Cancel();
  // The repeated call must not run the callback again, so `calls` stays at 1.
  mid.Cancel();
  EXPECT_TRUE(leaf.Done());
  EXPECT_TRUE(leaf.Err()->Is(ErrCanceled()));
  EXPECT_FALSE(root.Done());
  EXPECT_EQ(calls, 1);
  // Derived from an already cancelled context: done at once.
  EXPECT_TRUE(mid.WithCancel().Done());
  int late = 0;
  // Registered after the cancellation, so it runs inside OnCancel itself.
  leaf.OnCancel([&] { ++late; });
  EXPECT_EQ(late, 1);
}

TEST(Context, WaitWakesUpOnCancelFromAnotherThread) {
  auto ctx = Context::Background().WithCancel();
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    ctx.Wait();
    woke = true;
  });
  // Gives the waiter time to block, so that returning too early would be noticed.
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(woke.load());
  ctx.Cancel();
  // Joining first ensures that `woke` has been set before it is read; a lost wake-up would hang
  // here.
  waiter.join();
  EXPECT_TRUE(woke.load());
}

}  // namespace
}  // namespace core
