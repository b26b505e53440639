// Version runs on POSIX systems: posix_spawn in a process group of its own,
// standard output and error into one pipe, a deadline on the steady clock, and
// SIGKILL to the whole group on time-out. The child is always reaped, and
// whatever it left in its group is killed before that, while the group id is
// still reserved by the unreaped child.
#include "platform/version_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/text.hpp"
#include "platform/posix/system_message.hpp"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMaxOutput = 64 * 1024;

struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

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
    int left = msLeft(deadline);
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

int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

core::Result<std::string> RunVersionWithTimeout(const std::string& path, std::chrono::milliseconds timeout) {
  Fd rd, wr;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return core::Fail(core::Sprintf("启动 %s 失败：%s", path.c_str(), posix::SystemMessage(errno).c_str()));
  }
  rd.fd = fds[0];
  wr.fd = fds[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, wr.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, wr.fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string arg0 = path, arg1 = "--version";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  int err = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0)
    return core::Fail(core::Sprintf("启动 %s 失败：%s", path.c_str(), posix::SystemMessage(err).c_str()));
  wr.reset();

  const Clock::time_point deadline = Clock::now() + timeout;
  std::string out;
  bool finished = collect(pid, rd.fd, deadline, out);
  // Kill the group in both cases: on time-out the program itself, otherwise
  // anything it left running. ESRCH (nothing left) is the normal answer.
  ::kill(-pid, SIGKILL);
  int status = reap(pid);
  if (!finished) {
    return core::Fail(core::Error(core::Sprintf("%s 超过 %lld 毫秒没有结束，已终止", path.c_str(),
                                                static_cast<long long>(timeout.count())),
                                  core::ErrorKind::Timeout));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return out;
  if (WIFEXITED(status)) return core::Fail(core::Sprintf("%s 退出码 %d", path.c_str(), WEXITSTATUS(status)));
  return core::Fail(
      core::Sprintf("%s 被信号 %d 终止", path.c_str(), WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}

}  // namespace platform
