/*
 * Joins a list of awkward arguments into one command line and checks that CommandLineToArgvW, the
 * system's own splitter, gives the same list back.
 */
#include "platform/win32/command_line.hpp"

#include <windows.h>
#include <gtest/gtest.h>
#include <shellapi.h>

namespace platform::win32 {
namespace {

TEST(Win32CommandLine, SplitsBackIntoTheSameArguments) {
  const std::vector<std::wstring> args{
      L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
      L"--app=http://127.0.0.1:5000/#0123abcd",
      L"--user-data-dir=C:\\Users\\张三\\.quelto-setup\\webview",
      L"",
      L"a \"quoted\" word",
      L"trailing backslash\\",
      L"C:\\dir with space\\\\",
      L"back\\\\\"slash",
      L"tab\there",
  };
  std::wstring line = JoinCommandLine(args);
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
  ASSERT_NE(argv, nullptr);
  // Copied before LocalFree, which frees the pointers and the strings they point to in one block.
  std::vector<std::wstring> back(argv, argv + argc);
  LocalFree(argv);
  EXPECT_EQ(back, args) << std::string(line.begin(), line.end());
}

}  // namespace
}  // namespace platform::win32
