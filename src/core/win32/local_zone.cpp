// Windows' own time zone with the rules of the year in question (what the
// ...TzSpecificLocalTimeEx functions do; Wine lacks those, so the year's
// rules are asked for first), never the C runtime's view of TZ.
#include "core/local_zone.hpp"

#include <windows.h>

namespace core::localzone {

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr long long kEpochDifference = 116444736000000000LL;
constexpr long long kTicksPerSecond = 10000000LL;

bool toSystemTime(long long utcSeconds, SYSTEMTIME& out) {
  const long long ticks = utcSeconds * kTicksPerSecond + kEpochDifference;
  if (ticks < 0) return false;
  ULARGE_INTEGER u;
  u.QuadPart = static_cast<ULONGLONG>(ticks);
  FILETIME ft{u.LowPart, u.HighPart};
  return FileTimeToSystemTime(&ft, &out) != 0;
}

// The current zone's rules in force in `year`.
bool zoneOfYear(WORD year, TIME_ZONE_INFORMATION& zone) {
  return GetTimeZoneInformationForYear(year, nullptr, &zone) != 0;
}

}  // namespace

std::optional<Fields> FromUTC(long long utcSeconds) {
  SYSTEMTIME utc{}, local{};
  TIME_ZONE_INFORMATION zone{};
  if (!toSystemTime(utcSeconds, utc) || !zoneOfYear(utc.wYear, zone) ||
      !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) {
    return std::nullopt;
  }
  return Fields{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

std::optional<long long> ToUTC(const Fields& f) {
  if (f.year < 1601 || f.year > 30827) return std::nullopt;
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(f.year);
  local.wMonth = static_cast<WORD>(f.month);
  local.wDay = static_cast<WORD>(f.day);
  local.wHour = static_cast<WORD>(f.hour);
  local.wMinute = static_cast<WORD>(f.minute);
  local.wSecond = static_cast<WORD>(f.second);
  SYSTEMTIME utc{};
  FILETIME ft{};
  TIME_ZONE_INFORMATION zone{};
  if (!zoneOfYear(local.wYear, zone) || !TzSpecificLocalTimeToSystemTime(&zone, &local, &utc) ||
      !SystemTimeToFileTime(&utc, &ft)) {
    return std::nullopt;
  }
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  return (static_cast<long long>(u.QuadPart) - kEpochDifference) / kTicksPerSecond;
}

}  // namespace core::localzone
