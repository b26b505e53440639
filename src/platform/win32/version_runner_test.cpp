/*
 * Runs real child processes through RunVersionWithTimeout: this program itself in a child role,
 * and small batch files written to a temporary folder. ChildMode sets a variable that the child
 * inherits, and kChildMode acts on it there before the tests start. The time-out tests then count
 * the processes running this file to show that nothing was left behind.
 */
#include "platform/version_runner.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/processes.hpp"
#include "platform/win32/wide.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

// This test program doubles as the child: started with QUELTO_RUNNER_CHILD
// set, it plays a client program before any test runs.
const wchar_t* const kChildVar = L"QUELTO_RUNNER_CHILD";

// Evaluated while globals are initialised, before main. The three known modes exit or sleep here,
// so such a child never reaches the tests; without the variable the program goes on as the test
// run.
[[maybe_unused]] const bool kChildMode = [] {
  wchar_t mode[32];
  DWORD n = GetEnvironmentVariableW(kChildVar, mode, 32);
  if (n == 0 || n >= 32) return false;
  std::wstring m(mode, n);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (m == L"print") {
    // The counts are the exact text lengths: 11 + 2 for this line and 17 + 2 for the next.
    WriteFile(out, "child 1.2.3\r\n", 13, &written, nullptr);
    WriteFile(err, "warning on stderr\r\n", 19, &written, nullptr);
    ExitProcess(0);
  }
  // The code 7 is looked for in the error message by FailuresAreErrors.
  if (m == L"fail") ExitProcess(7);
  if (m == L"hang") {
    WriteFile(out, "hanging\r\n", 9, &written, nullptr);
    Sleep(INFINITE);
  }
  return true;
}();

std::string selfPath() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return win32::Narrow(std::wstring_view(buf, n));
}

// Sets the child's mode for one test.
class ChildMode {
 public:
  // Has no effect on the running test program, whose kChildMode was settled at start; just
  // processes started afterwards see it.
  explicit ChildMode(const wchar_t* mode) { SetEnvironmentVariableW(kChildVar, mode); }
  ~ChildMode() { SetEnvironmentVariableW(kChildVar, nullptr); }
};

// Processes running this test program's file, this one included.
int copiesOfSelf() {
  std::string self = selfPath();
  int n = 0;
  // A failed listing counts as 0, which the tests' expected 1 does not accept.
  for (const Process& p : ListProcesses().value_or(std::vector<Process>{})) {
    if (_stricmp(p.Path.c_str(), self.c_str()) == 0) ++n;
  }
  return n;
}

// Waits a little for killed processes to leave the process list.
int copiesOfSelfSettled() {
  int n = copiesOfSelf();
  // Waits at most 50 * 20 ms = 1 s, and stops as soon as one copy is left.
  for (int i = 0; i < 50 && n > 1; ++i) {
    Sleep(20);
    n = copiesOfSelf();
  }
  return n;
}

TEST(RunVersionWithTimeout, ExeOutputAndErrorTogether) {
  ChildMode mode(L"print");
  core::Result<std::string> out = RunVersionWithTimeout(selfPath());
  ASSERT_TRUE(out.has_value()) << out.error().Message();
  EXPECT_EQ(*out, "child 1.2.3\r\nwarning on stderr\r\n");
}

TEST(RunVersionWithTimeout, CmdRunsThroughCmd) {
  testsupport::TempDir dir;
  // %1 shows the argument the runner passes, so the line printed is "tool --version 0.4.5".
  dir.Write("tool.cmd", "@echo off\r\necho tool %1 0.4.5\r\necho oops 1>&2\r\n");
  // The upper-case extension must be recognised too, and exit code 3 must become an error despite
  // the output.
  dir.Write("failing.CMD", "@echo off\r\necho 9.9.9\r\nexit /b 3\r\n");
  // The blank in the name checks the quoting of the command line.
  dir.Write("blank name.cmd", "@echo off\r\necho spaced 1.0.0\r\n");
  core::Result<std::string> out = RunVersionWithTimeout(dir.Str() + "\\tool.cmd");
  ASSERT_TRUE(out.has_value()) << out.error().Message();
  EXPECT_NE(out->find("tool --version 0.4.5"), std::string::npos) << *out;
  EXPECT_NE(out->find("oops"), std::string::npos) << *out;
  core::Result<std::string> spaced = RunVersionWithTimeout(dir.Str() + "\\blank name.cmd");
  ASSERT_TRUE(spaced.has_value()) << spaced.error().Message();
  EXPECT_NE(spaced->find("spaced 1.0.0"), std::string::npos) << *spaced;
  EXPECT_FALSE(RunVersionWithTimeout(dir.Str() + "\\failing.CMD").has_value());
}

TEST(RunVersionWithTimeout, FailuresAreErrors) {
  ChildMode mode(L"fail");
  core::Result<std::string> out = RunVersionWithTimeout(selfPath());
  ASSERT_FALSE(out.has_value());
  EXPECT_NE(out.error().Message().find("退出码 7"), std::string::npos) << out.error().Message();
  // This one fails at the start, before there is a child.
  EXPECT_FALSE(RunVersionWithTimeout("C:\\no\\such\\program.exe").has_value());
}

TEST(RunVersionWithTimeout, HangingProgramIsKilled) {
  ChildMode mode(L"hang");
  auto start = std::chrono::steady_clock::now();
  core::Result<std::string> out = RunVersionWithTimeout(selfPath(), 500ms);
  ASSERT_FALSE(out.has_value());
  EXPECT_TRUE(out.error().HasKind(core::ErrorKind::Timeout));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The one copy left is the test program itself.
  EXPECT_EQ(copiesOfSelfSettled(), 1);
}

TEST(RunVersionWithTimeout, HangingGrandchildOfACmdIsKilledToo) {
  testsupport::TempDir dir;
  // cmd.exe is the direct child here and this program the grandchild. Ending cmd.exe alone would
  // leave the grandchild running, and the count below would stay at 2.
  dir.Write("wrapper.cmd", "@echo off\r\n\"" + selfPath() + "\" %*\r\n");
  ChildMode mode(L"hang");
  core::Result<std::string> out = RunVersionWithTimeout(dir.Str() + "\\wrapper.cmd", 1000ms);
  ASSERT_FALSE(out.has_value());
  EXPECT_TRUE(out.error().HasKind(core::ErrorKind::Timeout));
  EXPECT_EQ(copiesOfSelfSettled(), 1);
}

}  // namespace
}  // namespace platform
