#include "core/time.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

using namespace std::chrono;

// 2025-03-01 06:05:09 UTC, that is 14:05:09 at +08:00.
TimePoint march1() {
  return TimePoint(seconds(1740809109));
}

TEST(TimeText, Rfc3339FormKeepsTheOffsetAndTrimsTheFraction) {
  struct Case {
    TimePoint t;
    int offset;
    const char* text;
  };
  const Case cases[] = {
      {march1() + nanoseconds(123456700), 8 * 3600, "2025-03-01T14:05:09.1234567+08:00"},
      {march1(), 8 * 3600, "2025-03-01T14:05:09+08:00"},
      {march1() + milliseconds(500), 0, "2025-03-01T06:05:09.5Z"},
      {march1() + nanoseconds(1), -(5 * 3600 + 30 * 60), "2025-03-01T00:35:09.000000001-05:30"},
      // The day before the epoch, and a date that the offset moves to the next day.
      {TimePoint(seconds(-1)), 0, "1969-12-31T23:59:59Z"},
      {TimePoint(seconds(1740787200 - 1)), 9 * 3600, "2025-03-01T08:59:59+09:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatRFC3339(c.t, c.offset), c.text);
    auto back = ParseRFC3339(c.text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.t);
  }
  for (const char* bad : {"", "2025-03-01 14:05:09Z", "2025-03-01T14:05:09", "2025-13-01T14:05:09Z",
                          "2025-03-01T14:05:09.Z", "2025-03-01T14:05:09+0800", "2025-03-01T14:05:09Zjunk",
                          // beyond what a time point holds
                          "6025-03-01T14:05:09Z", "0025-03-01T14:05:09Z"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseRFC3339(bad).has_value());
  }
}

TEST(TimeText, LocalFormsAgreeWithEachOther) {
  const TimePoint t = march1() + nanoseconds(120000000);
  LocalTime lt = ToLocalTime(t);
  EXPECT_EQ(FormatRFC3339Local(t), FormatRFC3339(t, lt.offsetSeconds));
  EXPECT_EQ(FormatLocalDateTime(t), FormatRFC3339Local(t).substr(0, 19).replace(10, 1, " "));
  EXPECT_EQ(*ParseRFC3339(FormatRFC3339Local(t)), t);
  // The calendar time leads back to the moment, to the second.
  EXPECT_EQ(FromLocalTime(lt), floor<seconds>(t));
}

}  // namespace
}  // namespace core
