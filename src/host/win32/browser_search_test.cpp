// The Edge search in the test prefix: a fake msedge.exe in Program Files,
// then an App Paths registration that points elsewhere.
#include "host/browser_search.hpp"

#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/wide.hpp"
#include "testsupport/temp_dir.hpp"

namespace host {
namespace {

const wchar_t* const kAppPaths = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

// Takes back the copied program and the registration however the test ends, as a failed ASSERT
// returns from the test body at once. Errors are ignored, since either may not exist yet.
struct Cleanup {
  std::filesystem::path file;
  ~Cleanup() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kAppPaths);
    std::error_code ec;
    if (!file.empty()) std::filesystem::remove(file, ec);
  }
};

TEST(Win32FindAppBrowser, FindsEdgeInProgramFilesAndThroughAppPaths) {
  wchar_t programFiles[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::filesystem::path installed =
      std::filesystem::path(programFiles) / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe";
  // Must come before Cleanup is constructed, whose destructor would otherwise delete a real
  // installation's program.
  if (std::filesystem::exists(installed)) GTEST_SKIP() << "a real Edge is installed here";
  Cleanup cleanup{installed};
  std::error_code ec;
  std::filesystem::create_directories(installed.parent_path(), ec);
  ASSERT_TRUE(std::filesystem::copy_file(QUELTO_FAKE_BROWSER, installed, ec)) << ec.message();

  auto found = FindAppBrowser(SystemBrowserSearch());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(std::filesystem::path(platform::win32::Widen(*found)), installed);

  // A registration wins over the install folders.
  testsupport::TempDir dir;
  // The space and the Chinese letters check that such a path survives the registry and the
  // conversion to narrow text and back.
  const std::filesystem::path registered = dir.Path() / L"Edge 浏览器" / L"msedge.exe";
  std::filesystem::create_directories(registered.parent_path(), ec);
  ASSERT_TRUE(std::filesystem::copy_file(QUELTO_FAKE_BROWSER, registered, ec)) << ec.message();
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, kAppPaths, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  std::wstring value = registered.wstring();
  // A null name sets the key's default value. The size is in bytes and includes the closing zero:
  // 10 characters take (10 + 1) * 2 = 22 bytes.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  // The copy in Program Files is still there, so this result shows which of the two is preferred.
  found = FindAppBrowser(SystemBrowserSearch());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(std::filesystem::path(platform::win32::Widen(*found)), registered);
}

}  // namespace
}  // namespace host
