/*
 * Runs LookPath against two temporary folders while PATH and PATHEXT are replaced for the length
 * of the test. ScopedVar makes each replacement in its constructor and undoes it in its
 * destructor, also when an ASSERT leaves the test early.
 */
#include "platform/program_search.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/os.hpp"
#include "platform/win32/wide.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

// Sets one variable of this process for a test and puts the old value back.
class ScopedVar {
 public:
  ScopedVar(const wchar_t* name, const std::string& value) : name_(name) {
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    had_ = n > 0;
    if (had_) old_.assign(buf, n);
    SetEnvironmentVariableW(name, win32::Widen(value).c_str());
  }
  // A null value deletes the variable, so one that did not exist before the test is not left
  // behind.
  ~ScopedVar() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::wstring old_;
  bool had_ = false;
};

TEST(LookPath, PathFoldersWithPathext) {
  testsupport::TempDir a, b;
  a.Write("tool.txt", "");
  a.Write("tool.cmd\\inner", "");  // a folder is never a program
  b.Write("tool.cmd", "@echo off\r\n");
  b.Write("other.EXE", "");
  ScopedVar ext(L"PATHEXT", ".COM;.CMD;.EXE");
  ScopedVar path(L"PATH", a.Str() + ";relative;\"" + b.Str() + "\"");
  core::Result<std::string> got = LookPath("tool");
  ASSERT_TRUE(got.has_value());
  // Folder a comes first in PATH but offers only tool.txt, whose extension PATHEXT lacks, and a
  // folder named tool.cmd, so the search must go on to b. The quotes around b in PATH are not part
  // of the result.
  EXPECT_EQ(*got, b.Str() + "\\tool.cmd");
  core::Result<std::string> withExt = LookPath("other.exe");
  ASSERT_TRUE(withExt.has_value());
  // The result has the extension as it was asked for, although the file was written as other.EXE.
  EXPECT_EQ(*withExt, b.Str() + "\\other.exe");
  EXPECT_FALSE(LookPath("tool.txt").has_value());
  EXPECT_TRUE(LookPath("missing").error().HasKind(core::ErrorKind::NotFound));
  EXPECT_TRUE(LookPath(b.Str() + "\\tool").has_value());
  EXPECT_TRUE(IsWindows());
}

}  // namespace
}  // namespace platform
