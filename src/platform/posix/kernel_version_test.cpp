#include "platform/kernel_version.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(KernelVersion, NamesTheKernelAndItsRelease) {
  KernelVersion v = GetKernelVersion();
  EXPECT_FALSE(v.System.empty());
  EXPECT_NE(v.System, "Windows");
  // Every kernel this runs on has a major release number of at least 2.
  EXPECT_GE(v.Major, 2);
  EXPECT_FALSE(v.Arch.empty());
  EXPECT_NE(v.Arch, "x86_64") << "the machine word is given as amd64";
}

}  // namespace
}  // namespace platform
