#include "platform/kernel_version.hpp"

#include <sys/utsname.h>

#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

// The leading decimal number of `s`, advancing past it and one following ".".
int takeNumber(std::string_view& s) {
  int n = 0;
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000000) n = n * 10 + (s[i++] - '0');
  s.remove_prefix(i);
  if (i > 0 && !s.empty() && s.front() == '.') s.remove_prefix(1);
  return n;
}

std::string archWord(std::string_view machine) {
  if (machine == "x86_64") return "amd64";
  if (machine == "aarch64") return "arm64";
  return std::string(machine);
}

}  // namespace

KernelVersion GetKernelVersion() {
  KernelVersion v;
  utsname u{};
  if (uname(&u) != 0) return v;
  v.System = u.sysname;
  // A release such as "6.1.0-18-amd64": the first three numbers.
  std::string_view release = u.release;
  v.Major = takeNumber(release);
  v.Minor = takeNumber(release);
  v.Build = takeNumber(release);
  v.Arch = archWord(u.machine);
  return v;
}

}  // namespace platform
