#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/time.hpp"

namespace core {
namespace {

// TZ as the C runtime sees it, for the life of the object (empty: unset).
class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    set(value);
  }
  ~ScopedTz() { set(old_ ? old_->c_str() : ""); }

 private:
  static void set(const char* value) {
    _putenv_s("TZ", value);
    _tzset();
  }
  std::optional<std::string> old_;
};

// Shells from Unix set TZ to names the C runtime does not know
// (Asia/Shanghai reads as UTC) or to rules of their own; local times still
// come from the zone Windows is set to, as they do with TZ unset.
TEST(LocalTimeOnWindows, ComesFromWindowsZoneWhateverTzHolds) {
  const TimePoint winter = *ParseRFC3339("2025-01-15T06:05:09Z");
  const TimePoint summer = *ParseRFC3339("2025-07-15T06:05:09Z");
  LocalTime wantWinter, wantSummer;
  {
    ScopedTz unset("");
    wantWinter = ToLocalTime(winter);
    wantSummer = ToLocalTime(summer);
  }
  for (const char* tz : {"Asia/Shanghai", "XYZ-5", "EST5EDT", "UTC"}) {
    SCOPED_TRACE(tz);
    ScopedTz set(tz);
    for (auto [moment, want] : {std::pair{winter, wantWinter}, std::pair{summer, wantSummer}}) {
      LocalTime got = ToLocalTime(moment);
      EXPECT_EQ(got.year, want.year);
      EXPECT_EQ(got.month, want.month);
      EXPECT_EQ(got.day, want.day);
      EXPECT_EQ(got.hour, want.hour);
      EXPECT_EQ(got.minute, want.minute);
      EXPECT_EQ(got.offsetSeconds, want.offsetSeconds);
      EXPECT_EQ(FromLocalTime(got), moment);
    }
  }
}

}  // namespace
}  // namespace core
