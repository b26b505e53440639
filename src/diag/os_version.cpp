/*
 * Turns a kernel version into the report's system line; the formatting is apart from the system
 * query so that it can run on fixed values.
 */
#include "diag/os_version.hpp"

#include "core/text.hpp"

namespace diag {

namespace {

std::string windowsName(int major, int build) {
  // Windows 11 still reports major version 10, so the build number decides.
  if (major == 10 && build >= 22000) return "Windows 11";
  if (major < 10) return "Windows (旧版)";
  return "Windows 10";
}

}  // namespace

std::string osVersionText(const platform::KernelVersion& v) {
  std::string name = v.System == "Windows" ? windowsName(v.Major, v.Build) : v.System;
  if (name.empty()) name = "(未知系统)";
  return core::Sprintf("%s %d.%d.%d %s", name.c_str(), v.Major, v.Minor, v.Build, v.Arch.c_str());
}

std::string OSVersion() {
  return osVersionText(platform::GetKernelVersion());
}

}  // namespace diag
