// The lock seen from another process: the test program starts itself once
// more to hold the lock (FileLockChild, which does nothing unless told the
// lock file's path through the environment).
#include "platform/file_lock.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/win32/wide.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr const wchar_t* kPathVariable = L"QUELTO_TEST_HELD_LOCK";

TEST(FileLockChild, HoldsTheLockNamedInTheEnvironment) {
  wchar_t buf[1024];
  const DWORD n = GetEnvironmentVariableW(kPathVariable, buf, 1024);
  // 0 means the variable is unset or empty; 1024 or more is the size the value would have needed,
  // with `buf` not filled.
  if (n == 0 || n >= 1024) GTEST_SKIP() << "only as the other process of FileLockAcrossProcesses";
  const std::string path = win32::Narrow(std::wstring_view(buf, n));
  auto lock = LockFile(path, 0ms);
  ASSERT_TRUE(lock.has_value() && lock->has_value());
  // Created only once the lock is held, so the waiting process can take this file as proof of it.
  ASSERT_TRUE(WriteNewFile(path + ".ready", "", 0600));
  // Must outlast the other side's 50 ms poll for the ready file and its 200 ms attempt, or that
  // attempt would get the lock.
  std::this_thread::sleep_for(1500ms);
}

TEST(FileLockAcrossProcesses, AnotherProcessKeepsThisOneOutUntilItEnds) {
  testsupport::TempDir dir;
  const std::string path = JoinPath({dir.Str(), "锁"});
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::wstring command = L"\"" + std::wstring(self, n) + L"\" --gtest_filter=FileLockChild.*";
  // The child gets the variable by inheriting this environment, so it is set before CreateProcessW
  // and cleared after, which keeps FileLockChild skipped in this process.
  ASSERT_TRUE(SetEnvironmentVariableW(kPathVariable, win32::Widen(path).c_str()));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, hence the mutable buffer.
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(kPathVariable, nullptr);
  ASSERT_TRUE(started) << GetLastError();
  CloseHandle(pi.hThread);

  auto ready = [&] { return FilePerms(path + ".ready").has_value(); };
  for (int i = 0; i < 200 && !ready(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(ready()) << "the other process took the lock";
  auto refused = LockFile(path, 200ms);
  ASSERT_TRUE(refused.has_value()) << refused.error().Message();
  // Running out of time is no error: LockFile succeeds with an empty optional.
  EXPECT_FALSE(refused->has_value());
  auto got = LockFile(path, 20s);
  ASSERT_TRUE(got.has_value()) << got.error().Message();
  EXPECT_TRUE(got->has_value()) << "free once the other process ended";
  WaitForSingleObject(pi.hProcess, 20000);
  // Starts at 1 so that a failed query does not pass for success; a child still running reports
  // 259, which fails too.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace platform
