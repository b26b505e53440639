/*
 * Looks for the running test program in the list from ListProcesses, by the full path that
 * GetModuleFileNameW reports, and checks the name beside it.
 */
#include "platform/processes.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/wide.hpp"

namespace platform {
namespace {

TEST(ListProcesses, ContainsThisProgramWithItsFullPath) {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::string self = win32::Narrow(std::wstring_view(buf, n));
  core::Result<std::vector<Process>> list = ListProcesses();
  ASSERT_TRUE(list.has_value()) << list.error().Message();
  bool found = false;
  for (const Process& p : *list) {
    // Compared without regard to case, since the two paths come from different system calls.
    if (_stricmp(p.Path.c_str(), self.c_str()) == 0) {
      found = true;
      EXPECT_EQ(_stricmp(p.Name.c_str(), "platform_tests.exe"), 0) << p.Name;
    }
  }
  EXPECT_TRUE(found) << self;
}

}  // namespace
}  // namespace platform
