#include "platform/posix/pipe_run.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "core/text.hpp"
#include "platform/posix/spawn.hpp"

namespace platform::posix {

namespace {

using Clock = std::chrono::steady_clock;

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
    int r = ::poll(&p, 1, MsLeft(deadline));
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
    int r = ::poll(&p, 1, MsLeft(deadline));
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
      Reap(pid);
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
  auto channel = MakePipe();
  if (!channel) return core::Fail(StartError(path, channel.error()));
  // With input the child reads the pipe; otherwise it writes it.
  UniqueFd ours = std::move(input ? channel->write : channel->read);
  UniqueFd theirs = std::move(input ? channel->read : channel->write);
  SpawnOptions options;
  (input ? options.stdIn : options.stdOut) = theirs.Get();
  auto pid = Spawn(path, args, options);
  if (!pid) return core::Fail(StartError(path, pid.error()));
  theirs.Reset();

  const Clock::time_point deadline = Clock::now() + timeout;
  std::string out;
  if (input) {
    writeAll(ours.Get(), *input, deadline);
  } else {
    readAll(ours.Get(), deadline, out);
  }
  ours.Reset();
  std::optional<int> status = waitUntil(*pid, deadline);
  if (!status) {
    return core::Fail(core::Error(core::Sprintf("%s 没有按时结束", path.c_str()), core::ErrorKind::Timeout));
  }
  if (auto exited = CheckExit(path, *status); !exited) return core::Fail(exited.error());
  return out;
}

}  // namespace platform::posix
