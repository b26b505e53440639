/*
 * Compares GetKernelVersion with GetVersionExW, whose answer may be lower than the kernel's
 * version but not higher.
 */
#include "platform/kernel_version.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <tuple>

namespace platform {
namespace {

TEST(KernelVersion, IsTheKernelsOwnAnswer) {
  KernelVersion v = GetKernelVersion();
  EXPECT_EQ(v.System, "Windows");
  EXPECT_EQ(v.Arch, "amd64");
  EXPECT_GE(v.Major, 6);
  EXPECT_GT(v.Build, 0);
  // The shimmed answer never reports a newer system than the kernel does.
  OSVERSIONINFOW shimmed{};
  // The call fails unless the structure's size is set first.
  shimmed.dwOSVersionInfoSize = sizeof(shimmed);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ASSERT_TRUE(GetVersionExW(&shimmed));
#pragma GCC diagnostic pop
  // Tuples compare the major number first, then the minor: (10, 0) passes against (6, 2).
  EXPECT_GE(std::make_tuple(v.Major, v.Minor), std::make_tuple(static_cast<int>(shimmed.dwMajorVersion),
                                                               static_cast<int>(shimmed.dwMinorVersion)));
}

}  // namespace
}  // namespace platform
