#include "platform/posix/pipe_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "core/text.hpp"
#include "platform/posix/system_message.hpp"

extern char** environ;

namespace platform::posix {

namespace {

using Clock = std::chrono::steady_clock;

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

// Writes everything unless the reader goes away or the deadline passes. A
// reader that exits early would raise SIGPIPE: it is blocked for this thread
// and a pending one is taken back, so the process never sees it.
bool writeAll(int fd, std::string_view text, Clock::time_point deadline) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  bool ok = true;
  while (!text.empty()) {
    pollfd p{fd, POLLOUT, 0};
    int r = ::poll(&p, 1, msLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  timespec zero{0, 0};
  while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

// Reads to end of file; false when the deadline passed first.
bool readAll(int fd, Clock::time_point deadline, std::string& out) {
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, msLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    out.append(buf, static_cast<size_t>(n));
  }
}

// Waits for the child until the deadline; kills it after. nullopt on time-out.
std::optional<int> waitUntil(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return 0;
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::nullopt;
    }
    struct timespec pause {
      0, 5 * 1000 * 1000
    };
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

core::Result<std::string> RunPiped(const std::string& path, const std::vector<std::string>& args,
                                   const std::optional<std::string>& input,
                                   std::chrono::milliseconds timeout) {
  Fd ours, theirs;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return core::Fail(core::Sprintf("启动 %s 失败：%s", path.c_str(), posix::SystemMessage(errno).c_str()));
  }
  // With input the child reads fds[0]; otherwise it writes fds[1].
  ours.fd = input ? fds[1] : fds[0];
  theirs.fd = input ? fds[0] : fds[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input) {
    posix_spawn_file_actions_adddup2(&actions, theirs.fd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.fd, 1);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argStore;
  argStore.push_back(path);
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int err = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0)
    return core::Fail(core::Sprintf("启动 %s 失败：%s", path.c_str(), posix::SystemMessage(err).c_str()));
  theirs.reset();

  const Clock::time_point deadline = Clock::now() + timeout;
  std::string out;
  if (input) {
    writeAll(ours.fd, *input, deadline);
  } else {
    readAll(ours.fd, deadline, out);
  }
  ours.reset();
  std::optional<int> status = waitUntil(pid, deadline);
  if (!status) {
    return core::Fail(core::Error(core::Sprintf("%s 没有按时结束", path.c_str()), core::ErrorKind::Timeout));
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return out;
  if (WIFEXITED(*status))
    return core::Fail(core::Sprintf("%s 退出码 %d", path.c_str(), WEXITSTATUS(*status)));
  return core::Fail(
      core::Sprintf("%s 被信号 %d 终止", path.c_str(), WIFSIGNALED(*status) ? WTERMSIG(*status) : 0));
}

}  // namespace platform::posix
