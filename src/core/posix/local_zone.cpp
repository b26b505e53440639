#include "core/local_zone.hpp"

#include <ctime>
#include <mutex>

namespace core::localzone {

namespace {

// Serialises our calls into the C library's time-zone conversions.
std::mutex& timeMutex() {
  static std::mutex mu;
  return mu;
}

}  // namespace

std::optional<Fields> FromUTC(long long utcSeconds) {
  const std::time_t tt = static_cast<std::time_t>(utcSeconds);
  std::tm tm{};
  {
    // std::localtime shares one buffer; the lock keeps our own calls apart.
    std::lock_guard<std::mutex> lock(timeMutex());
    const std::tm* p = std::localtime(&tt);
    if (p == nullptr) return std::nullopt;
    tm = *p;
  }
  return Fields{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<long long> ToUTC(const Fields& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  tm.tm_isdst = -1;
  std::time_t tt;
  {
    std::lock_guard<std::mutex> lock(timeMutex());
    tt = std::mktime(&tm);
  }
  if (tt == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<long long>(tt);
}

}  // namespace core::localzone
