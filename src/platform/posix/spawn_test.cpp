// What a child started by Spawn finds: its streams, its descriptors, its
// signal state and its session or process group.
#include "platform/posix/spawn.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "platform/posix/system_message.hpp"
#include "testsupport/temp_dir.hpp"

namespace platform::posix {
namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

struct Child {
  pid_t pid = -1;
  std::string out;  // what it wrote to standard output
  int status = 0;
};

// Runs `path` with `args`, standard output into a pipe (and standard error
// there too when `errToOut`), and waits for it.
Child run(const std::string& path, const std::vector<std::string>& args, Detach detach,
          bool errToOut = false) {
  Child child;
  auto channel = MakePipe();
  EXPECT_TRUE(channel.has_value());
  if (!channel) return child;
  SpawnOptions options{.stdOut = channel->write.Get(), .detach = detach};
  if (errToOut) options.stdErr = channel->write.Get();
  auto pid = Spawn(path, args, options);
  EXPECT_TRUE(pid.has_value()) << (pid ? "" : SystemMessage(pid.error()));
  if (!pid) return child;
  channel->write.Reset();
  child.pid = *pid;
  char buf[4096];
  for (ssize_t n; (n = ::read(channel->read.Get(), buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    child.out.append(buf, static_cast<std::size_t>(n));
  }
  child.status = Reap(*pid);
  return child;
}

Child runShell(const std::string& script, Detach detach, bool errToOut = false) {
  return run("/bin/sh", {"-c", script}, detach, errToOut);
}

// The value of `field` ("SigBlk:") in a /proc/PID/status text.
std::string statusField(const std::string& status, const std::string& field) {
  std::istringstream in(status);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return words(line.substr(field.size())).at(0);
  }
  return "<no " + field + ">";
}

// cat reports its process group and session (fields 5 and 6 of
// /proc/self/stat; its name "(cat)" holds no space).
TEST(SpawnTest, TheChildLeadsTheGroupOrSessionAsked) {
  struct Case {
    Detach detach;
    bool ownGroup, ownSession;
  } cases[] = {
      {Detach::None, false, false},
      {Detach::ProcessGroup, true, false},
      {Detach::Session, true, true},
  };
  for (const Case& c : cases) {
    Child child = run("/bin/cat", {"/proc/self/stat"}, c.detach);
    std::vector<std::string> fields = words(child.out);
    ASSERT_GE(fields.size(), 6u) << child.out;
    const pid_t group = std::stoi(fields[4]), session = std::stoi(fields[5]);
    EXPECT_EQ(group, c.ownGroup ? child.pid : ::getpgrp()) << static_cast<int>(c.detach);
    EXPECT_EQ(session, c.ownSession ? child.pid : ::getsid(0)) << static_cast<int>(c.detach);
  }
}

// Standard input is /dev/null, so is standard error unless a descriptor is
// given, and pipes made here (close-on-exec) do not reach the child: the
// shell's descriptors, as ls shows them, lead nowhere into the spare pipe.
TEST(SpawnTest, StreamsAreNullOrTheGivenDescriptorAndNothingElseLeaks) {
  auto spare = MakePipe();
  ASSERT_TRUE(spare.has_value());
  struct stat st {};
  ASSERT_EQ(::fstat(spare->read.Get(), &st), 0);
  const std::string sparePipe = "pipe:[" + std::to_string(st.st_ino) + "]";
  Child quiet = runShell("readlink /proc/$$/fd/0 /proc/$$/fd/2; ls -l /proc/$$/fd", Detach::None);
  std::vector<std::string> got = words(quiet.out);
  ASSERT_GE(got.size(), 2u) << quiet.out;
  EXPECT_EQ(got[0], "/dev/null");
  EXPECT_EQ(got[1], "/dev/null");
  EXPECT_NE(quiet.out.find("pipe:["), std::string::npos) << "its standard output: " << quiet.out;
  EXPECT_EQ(quiet.out.find(sparePipe), std::string::npos) << quiet.out;

  Child both = runShell("echo out; echo err >&2", Detach::None, true);
  EXPECT_EQ(both.out, "out\nerr\n");
  EXPECT_TRUE(CheckExit("sh", both.status).has_value());
}

// A blocked or ignored SIGPIPE in this process does not reach the child:
// its mask is empty and SIGPIPE is not among the signals it ignores. The
// child is cat reading its own status, so no shell can change either.
TEST(SpawnTest, TheChildStartsWithNoSignalBlockedAndSigpipeAtDefault) {
  sigset_t pipeSet, oldMask;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask), 0);
  struct sigaction ignore {
  }, oldAction{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &oldAction), 0);
  Child child = run("/bin/cat", {"/proc/self/status"}, Detach::None);
  ::sigaction(SIGPIPE, &oldAction, nullptr);
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);

  EXPECT_EQ(statusField(child.out, "SigBlk:"), "0000000000000000") << child.out;
  const std::string ignored = statusField(child.out, "SigIgn:");
  EXPECT_EQ(std::stoull(ignored, nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << ignored;
}

TEST(SpawnTest, AProgramThatCannotRunIsTheSpawnsError) {
  testsupport::TempDir dir;
  dir.Write("plain", "not a program");
  const std::string plain = dir.Str() + "/plain";
  ::chmod(plain.c_str(), 0644);
  struct Case {
    std::string path;
    int err;
  } cases[] = {{dir.Str() + "/missing", ENOENT}, {plain, EACCES}};
  for (const Case& c : cases) {
    auto pid = Spawn(c.path, {}, {});
    ASSERT_FALSE(pid.has_value()) << c.path;
    EXPECT_EQ(pid.error(), c.err) << c.path;
    EXPECT_EQ(StartError(c.path, pid.error()).Message(), "启动 " + c.path + " 失败：" + SystemMessage(c.err));
  }
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "no child left";
}

}  // namespace
}  // namespace platform::posix
