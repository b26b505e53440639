// Version runs on POSIX systems: posix_spawn in a process group of its own,
// standard output and error into one pipe, a deadline on the steady clock, and
// SIGKILL to the whole group on time-out. The child is always reaped, and
// whatever it left in its group is killed before that, while the group id is
// still reserved by the unreaped child.
#include "platform/version_runner.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/text.hpp"
#include "platform/posix/spawn.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMaxOutput = 64 * 1024;

bool hasExited(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return errno == ECHILD;
  return info.si_pid == pid;
}

// Appends what can be read without waiting, stopping at the deadline even
// when the writer never pauses; true at end of file.
bool drain(int fd, Clock::time_point deadline, std::string& out) {
  char buf[4096];
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    out.append(buf, std::min(static_cast<size_t>(n), kMaxOutput - std::min(kMaxOutput, out.size())));
  }
  return false;
}

// Collects the output until the child has ended (without reaping it) or the
// deadline passed; true when it ended in time. A program that ends while
// something it started still holds the pipe counts as ended.
bool collect(pid_t pid, int fd, Clock::time_point deadline, std::string& out) {
  bool eof = false;
  for (;;) {
    if (hasExited(pid)) {
      if (!eof) drain(fd, deadline, out);
      return true;
    }
    int left = posix::MsLeft(deadline);
    if (left == 0) return false;
    if (eof) {
      // Output closed but the program is still running: poll for its end.
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 2)));
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, std::min(left, 20));
    if (r > 0) eof = drain(fd, deadline, out);
  }
}

}  // namespace

core::Result<std::string> RunVersionWithTimeout(const std::string& path, std::chrono::milliseconds timeout) {
  auto output = posix::MakePipe();
  if (!output) return core::Fail(posix::StartError(path, output.error()));
  auto pid = posix::Spawn(
      path, {"--version"},
      {.stdOut = output->write.Get(), .stdErr = output->write.Get(), .detach = posix::Detach::ProcessGroup});
  if (!pid) return core::Fail(posix::StartError(path, pid.error()));
  output->write.Reset();

  const Clock::time_point deadline = Clock::now() + timeout;
  std::string out;
  bool finished = collect(*pid, output->read.Get(), deadline, out);
  // Kill the group in both cases: on time-out the program itself, otherwise
  // anything it left running. ESRCH (nothing left) is the normal answer.
  ::kill(-*pid, SIGKILL);
  int status = posix::Reap(*pid);
  if (!finished) {
    return core::Fail(core::Error(core::Sprintf("%s 超过 %lld 毫秒没有结束，已终止", path.c_str(),
                                                static_cast<long long>(timeout.count())),
                                  core::ErrorKind::Timeout));
  }
  if (auto exited = posix::CheckExit(path, status); !exited) return core::Fail(exited.error());
  return out;
}

}  // namespace platform
