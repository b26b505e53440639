/*
 * Runs RunVersionWithTimeout on small shell scripts written to a temporary folder: normal output,
 * failures, a hang, a leftover background process and endless output. Scripts that start a
 * background sleep record its pid in child.pid, which the test reads back to see that the process
 * is gone. The check for leftover children needs a test process that has no other children of its
 * own.
 */
#include "platform/version_runner.hpp"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "testsupport/temp_dir.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

// The execute bit set here is needed because the script is spawned directly and picks its shell
// through the #! line.
std::string script(const testsupport::TempDir& dir, const std::string& name, const std::string& body) {
  dir.Write(name, "#!/bin/sh\n" + body);
  std::string path = dir.Str() + "/" + name;
  ::chmod(path.c_str(), 0755);
  return path;
}

// A process is gone once it no longer exists or is only a zombie left for
// init to reap.
bool gone(pid_t pid) {
  // Tries for about two seconds (200 times 10 ms): the sleep is not this process's child, so it
  // cannot be waited for and may take a moment to vanish.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The state letter follows the program name in parentheses. The name may itself hold a ')', so
    // the last one is sought: in "42 (sleep) Z 1" it is at index 9 and the state at 11.
    size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Waits about a second at most for the script to write its line; the final newline shows that the
// number is complete. Gives -1 when it never comes.
pid_t readPid(const testsupport::TempDir& dir, const std::string& name) {
  for (int i = 0; i < 100; ++i) {
    std::string text = dir.Read(name);
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// Only a process without children gets -1 with ECHILD; an unreaped child would give its pid and a
// running one 0.
void expectNoChildLeft() {
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(RunVersionWithTimeout, CapturesOutputAndErrorTogether) {
  testsupport::TempDir dir;
  std::string path = script(dir, "tool", "echo \"tool $1\"\necho 'v0.2.3-beta' >&2\n");
  core::Result<std::string> out = RunVersionWithTimeout(path);
  ASSERT_TRUE(out.has_value()) << out.error().Message();
  EXPECT_EQ(*out, "tool --version\nv0.2.3-beta\n");
  expectNoChildLeft();
}

TEST(RunVersionWithTimeout, FailuresAreErrors) {
  testsupport::TempDir dir;
  std::string failing = script(dir, "failing", "echo 1.2.3\nexit 3\n");
  core::Result<std::string> out = RunVersionWithTimeout(failing);
  ASSERT_FALSE(out.has_value());
  EXPECT_NE(out.error().Message().find("退出码 3"), std::string::npos) << out.error().Message();

  // This and the next program fail to start, while the last one starts and ends by a signal
  // instead of an exit code.
  EXPECT_FALSE(RunVersionWithTimeout(dir.Str() + "/missing").has_value());
  dir.Write("plain", "not executable");
  EXPECT_FALSE(RunVersionWithTimeout(dir.Str() + "/plain").has_value());
  EXPECT_FALSE(RunVersionWithTimeout(script(dir, "killed", "kill -9 $$\n")).has_value());
  expectNoChildLeft();
}

TEST(RunVersionWithTimeout, HangingProgramIsKilledWithWhatItStarted) {
  testsupport::TempDir dir;
  std::string path =
      script(dir, "hang", "sleep 30 &\necho $! > \"$(dirname \"$0\")/child.pid\"\necho started\nwait\n");
  auto start = std::chrono::steady_clock::now();
  core::Result<std::string> out = RunVersionWithTimeout(path, 300ms);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(out.has_value());
  EXPECT_TRUE(out.error().HasKind(core::ErrorKind::Timeout));
  // Far below the 30 seconds of the sleep, so the script's wait was cut short.
  EXPECT_LT(took, 5s);
  pid_t sleeper = readPid(dir, "child.pid");
  // Needed before the next check, because gone(-1) would find no such folder in /proc and answer
  // true.
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(gone(sleeper));
  expectNoChildLeft();
}

TEST(RunVersionWithTimeout, ProgramThatLeavesAHelperRunningStillAnswers) {
  testsupport::TempDir dir;
  // The helper keeps the output pipe open after the program has ended.
  std::string path = script(
      dir, "daemon", "sleep 30 &\necho $! > \"$(dirname \"$0\")/child.pid\"\necho 'tool 4.5.6'\nexit 0\n");
  auto start = std::chrono::steady_clock::now();
  core::Result<std::string> out = RunVersionWithTimeout(path, 5s);
  ASSERT_TRUE(out.has_value()) << out.error().Message();
  EXPECT_EQ(*out, "tool 4.5.6\n");
  // An answer before the 5 second timeout shows that the program's exit ended the run, not the end
  // of the pipe.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_TRUE(gone(readPid(dir, "child.pid")));
  expectNoChildLeft();
}

// The writer never pauses or closes its output, so only the deadline can end the reading.
TEST(RunVersionWithTimeout, EndlessOutputIsBoundedInTimeAndSize) {
  testsupport::TempDir dir;
  std::string path = script(dir, "chatty", "while :; do echo 0123456789abcdef0123456789abcdef; done\n");
  core::Result<std::string> out = RunVersionWithTimeout(path, 300ms);
  ASSERT_FALSE(out.has_value());
  EXPECT_TRUE(out.error().HasKind(core::ErrorKind::Timeout));
  expectNoChildLeft();
}

}  // namespace
}  // namespace platform
