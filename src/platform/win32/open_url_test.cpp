// Under Wine, ShellExecuteW of a web address runs the prefix's WineBrowser
// setting: the test prefix points it at scripts/wine-browser-record.sh.
#include "platform/open_url.hpp"

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <filesystem>
#include <string>

namespace platform {
namespace {

// The log that scripts/wine-browser-record.sh appends to when started by
// Wine's browser setting (its own default path; processes that Wine starts
// for ShellExecuteW do not see this process's environment), read through
// Wine's Unix drive Z:.
std::filesystem::path browserLog() {
  return std::filesystem::path(L"Z:\\tmp\\quelto-wine-browser.log");
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Win32OpenURL, HandsTheExactAddressToTheBrowser) {
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) {
    GTEST_SKIP() << "needs Wine's browser setting";
  }
  // A token of this run, so that other runs writing the same log do not count.
  const std::string url = "http://127.0.0.1:8123/#token-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(GetTickCount64());
  ASSERT_TRUE(OpenURL(url).has_value());
  bool found = false;
  for (int i = 0; i < 100 && !found; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    found = readAll(browserLog()).find(url + "\n") != std::string::npos;
  }
  EXPECT_TRUE(found) << url;
}

}  // namespace
}  // namespace platform
