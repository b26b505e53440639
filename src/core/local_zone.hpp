// The local time zone of this computer, as its system keeps it: the C
// library's on POSIX systems (TZ, else /etc/localtime); Windows' own zone on
// Windows, whatever TZ holds (the C runtime there follows a TZ set by a shell
// from Unix, and reads a name such as Asia/Shanghai as UTC). time.cpp builds
// its local times on these two.
#pragma once

#include <optional>

namespace core::localzone {

/// A calendar date and time of day.
struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

/// The local calendar time of a moment given in seconds since 1970 (UTC);
/// nothing when the system cannot convert it.
std::optional<Fields> FromUTC(long long utcSeconds);

/// The moment (seconds since 1970, UTC) that a local calendar time stands
/// for; in a repeated hour the system picks one of the two. Nothing when the
/// system cannot convert it.
std::optional<long long> ToUTC(const Fields& local);

}  // namespace core::localzone
