// Moments and their text forms: RFC 3339 (how backup manifests store the
// time of a run) and the local calendar time of this computer (how messages,
// backup folder names and the diagnostics report show it).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace core {

using TimePoint = std::chrono::system_clock::time_point;

/// A moment in RFC 3339 form with the given zone offset (seconds east of UTC)
/// and up to nine fraction digits, trailing zeros dropped, for example
/// 2025-03-01T14:05:09.1234567+08:00; a zero offset is written "Z".
std::string FormatRFC3339(TimePoint t, int offsetSeconds);
/// The same in the local time zone of this computer.
std::string FormatRFC3339Local(TimePoint t);
/// Reads the RFC 3339 form back (either offset form, any number of fraction digits).
Result<TimePoint> ParseRFC3339(std::string_view text);

/// Local calendar time of a moment.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  /// Seconds east of UTC in force at that moment.
  int offsetSeconds = 0;
};
LocalTime ToLocalTime(TimePoint t);
/// The moment a local calendar time stands for (offsetSeconds is not used;
/// in a repeated hour the system picks one of the two). Nothing when the
/// system cannot convert it. Local means the zone of core/local_zone.hpp.
std::optional<TimePoint> FromLocalTime(const LocalTime& t);

/// "2025-03-01 14:05:09": the moment in local time, as messages show times.
std::string FormatLocalDateTime(TimePoint t);

}  // namespace core
