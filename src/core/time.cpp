/*
 * Converts moments to and from RFC 3339 text and local calendar time. The calendar arithmetic is
 * done here on day numbers counted from 1970-01-01, while the zone rules come from localzone.
 * Formatting shifts the moment by the offset and splits it into days and seconds; parsing checks
 * the text, rebuilds the seconds and takes the offset away again.
 */
#include "core/time.hpp"

#include "core/local_zone.hpp"
#include "core/text.hpp"

namespace core {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (H. Hinnant's algorithms).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end; January and February belong
  // to the year before.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, with March as month 0. For 1970-01-01 the year is 1969, doy is
  // 306 and doe 135080; era 4 adds 584388, and the sum 719468 less the same constant gives day 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil, through the same 400-year eras of 146097 days.
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days counted so far, so that dividing by 365 gives the right year even on
  // the last day of a leap year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Rounds down where C++ division rounds towards zero. Second -1 is day -1 with 86399 seconds left,
// that is 23:59:59 on 1969-12-31. b must not be zero.
long long floorDiv(long long a, long long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::string FormatRFC3339(TimePoint t, int offsetSeconds) {
  using namespace std::chrono;
  // Floor rather than a cast, so the fraction stays non-negative before 1970 as well.
  const auto secs = floor<seconds>(t);
  const long long nanos = duration_cast<nanoseconds>(t - secs).count();
  // The offset goes in before the split into days, so it can move the date as well as the hour.
  const long long local = secs.time_since_epoch().count() + offsetSeconds;
  const long long days = floorDiv(local, 86400);
  const long long rest = local - days * 86400;
  long long y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  std::string out =
      Sprintf("%04lld-%02u-%02uT%02lld:%02lld:%02lld", y, m, d, rest / 3600, rest / 60 % 60, rest % 60);
  if (nanos != 0) {
    // Padded to nine digits because leading zeros carry value: 1200 ns is "000001200" and ends as
    // "0000012". As nanos is not zero, the trimming stops at some digit.
    std::string frac = Sprintf("%09lld", nanos);
    while (frac.back() == '0') frac.pop_back();
    out += '.' + frac;
  }
  if (offsetSeconds == 0) {
    out += 'Z';
  } else {
    const int abs = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    out += Sprintf("%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', abs / 3600, abs / 60 % 60);
  }
  return out;
}

LocalTime ToLocalTime(TimePoint t) {
  using namespace std::chrono;
  const long long secs = floor<seconds>(t).time_since_epoch().count();
  LocalTime lt;
  auto local = localzone::FromUTC(secs);
  if (!local) {
    // Outside what the system can convert: show UTC.
    const long long days = floorDiv(secs, 86400);
    const long long rest = secs - days * 86400;
    long long y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    lt = {static_cast<int>(y),
          static_cast<int>(m),
          static_cast<int>(d),
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60),
          0};
    return lt;
  }
  lt.year = local->year;
  lt.month = local->month;
  lt.day = local->day;
  lt.hour = local->hour;
  lt.minute = local->minute;
  lt.second = local->second;
  // Reads the local calendar time as if it were UTC; its distance from the real moment is the
  // offset. 14:05:09 shown for 06:05:09 UTC gives 28800.
  const long long asUTC =
      daysFromCivil(lt.year, static_cast<unsigned>(lt.month), static_cast<unsigned>(lt.day)) * 86400 +
      lt.hour * 3600 + lt.minute * 60 + lt.second;
  lt.offsetSeconds = static_cast<int>(asUTC - secs);
  return lt;
}

std::optional<TimePoint> FromLocalTime(const LocalTime& t) {
  auto secs = localzone::ToUTC({t.year, t.month, t.day, t.hour, t.minute, t.second});
  if (!secs) return std::nullopt;
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(*secs)));
}

std::string FormatRFC3339Local(TimePoint t) {
  return FormatRFC3339(t, ToLocalTime(t).offsetSeconds);
}

std::string FormatLocalDateTime(TimePoint t) {
  LocalTime lt = ToLocalTime(t);
  return Sprintf("%04d-%02d-%02d %02d:%02d:%02d", lt.year, lt.month, lt.day, lt.hour, lt.minute, lt.second);
}

Result<TimePoint> ParseRFC3339(std::string_view s) {
  auto bad = [&] { return Fail("时间格式不对：" + std::string(s)); };
  auto digits = [&](size_t at, size_t n, int& out) {
    // Checked here, so that callers may ask for digits past the end and simply get false.
    if (at + n > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, se;
  // 20 is the length of the shortest form, "2025-03-01T14:05:09Z". The size test stands before the
  // first direct index into s.
  if (!digits(0, 4, y) || s.size() < 20 || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' ||
      !digits(8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(11, 2, h) || s[13] != ':' ||
      !digits(14, 2, mi) || s[16] != ':' || !digits(17, 2, se)) {
    return bad();
  }
  // Second 60 admits a leap second, which the sum below turns into the first second of the next
  // minute.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return bad();
  size_t i = 19;
  long long nanos = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t start = i;
    // Worth of the next digit in nanoseconds. After nine digits it is 0, so further ones are
    // accepted but add nothing.
    long long scale = 100000000;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      nanos += (s[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
    if (i == start) return bad();
  }
  int offset = 0;
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int oh, om;
    if (!digits(i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(i + 4, 2, om) || oh > 23 ||
        om > 59) {
      return bad();
    }
    offset = (oh * 3600 + om * 60) * (s[i] == '-' ? -1 : 1);
    // Sign, two digits, colon, two digits: six characters.
    i += 6;
  } else {
    return bad();
  }
  if (i != s.size()) return bad();
  // The text gives local time, so the offset is subtracted to reach UTC.
  const long long secs = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                         h * 3600 + mi * 60 + se - offset;
  // A time point holds about 292 years either side of 1970; a moment outside
  // that cannot be told apart from garbage.
  constexpr long long kLimit =
      std::chrono::duration_cast<std::chrono::seconds>(TimePoint::duration::max()).count() - 1;
  // The second taken off kLimit leaves room for the fraction added below.
  if (secs > kLimit || secs < -kLimit) return bad();
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(secs) +
                                                                   std::chrono::nanoseconds(nanos)));
}

}  // namespace core
