/*
 * Tests the cutting arithmetic on awkward sizes, and the runner with jobs that wait for each other
 * or throw, so that running in turn or rethrowing too early would show.
 */
#include "core/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace core {
namespace {

TEST(PartBounds, CutsTheWholeRangeIntoAlignedPartsInOrder) {
  struct Case {
    std::size_t total, parts, align;
  };
  // Rounding down can empty parts: 5000 aligned to 4096 leaves three empty parts and one of 5000,
  // and 7 in 7 aligned to 2 has boundaries 0, 0, 2, 2, 4, 4, 6, 7.
  const Case cases[] = {{0, 1, 1}, {1, 4, 1}, {10, 3, 1}, {100 << 20, 4, 4096}, {5000, 4, 4096}, {7, 7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " in " << c.parts << " aligned to " << c.align);
    std::size_t next = 0;
    for (std::size_t i = 0; i < c.parts; ++i) {
      auto [from, to] = PartBounds(c.total, c.parts, i, c.align);
      // Each part must start where the previous one ended, which rules out gaps and overlaps.
      EXPECT_EQ(from, next);
      EXPECT_LE(from, to);
      if (i + 1 < c.parts) {
        EXPECT_EQ(to % c.align, 0u);
      }
      next = to;
    }
    EXPECT_EQ(next, c.total);
  }
  // Nearly equal: no part is more than one alignment unit off the mean.
  for (std::size_t i = 0; i < 4; ++i) {
    auto [from, to] = PartBounds(100 << 20, 4, i, 4096);
    EXPECT_NEAR(static_cast<double>(to - from), 25 << 20, 4096);
  }
}

TEST(PartsFor, SmallJobsStayInOnePart) {
  EXPECT_EQ(PartsFor(0), 1u);
  EXPECT_EQ(PartsFor(kPartsFrom - 1), 1u);
  // The exact number depends on the machine's threads, so only the limits are tested.
  EXPECT_GE(PartsFor(kPartsFrom), 1u);
  EXPECT_LE(PartsFor(std::size_t{1} << 30), kMaxParts);
}

TEST(RunParts, RunsEveryPartOnceAtTheSameTime) {
  constexpr std::size_t kParts = 4;
  // Plain ints suffice: each part touches only its own element, and the threads are joined before
  // the comparison.
  std::vector<int> runs(kParts, 0);
  std::atomic<std::size_t> waiting{0};
  RunParts(kParts, [&](std::size_t i) {
    ++runs[i];
    // Every part waits for all the others: parts run one after the other
    // would never get past this.
    ++waiting;
    while (waiting.load() < kParts) std::this_thread::yield();
  });
  EXPECT_EQ(runs, std::vector<int>(kParts, 1));
}

TEST(RunParts, AFailedPartIsThrownOnceAllHaveFinished) {
  std::atomic<int> finished{0};
  try {
    RunParts(3, [&](std::size_t i) {
      if (i == 1) throw std::runtime_error("the second part failed");
      // The delay keeps the other two parts busy while part 1 fails; a rethrow that did not wait
      // for them would find `finished` below 2.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++finished;
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the second part failed");
  }
  EXPECT_EQ(finished.load(), 2);
}

}  // namespace
}  // namespace core
