/*
 * Builds a posix_spawn call out of the caller's options and gives failures back as errno values.
 * Spawn fills a SpawnSetup, whose steps do nothing once one has failed, so a single check before
 * the start covers them all and sees the first error. The child it starts must still be reaped,
 * through Reap or ReapInBackground; CheckExit turns the wait status from Reap into success or a
 * message.
 */
#include "platform/posix/spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "core/text.hpp"
#include "platform/posix/system_message.hpp"

extern char** environ;

namespace platform::posix {

namespace {

// The file actions and attributes of one posix_spawn, destroyed with it.
class SpawnSetup {
 public:
  SpawnSetup() {
    err_ = posix_spawn_file_actions_init(&actions_);
    // The two flags record which parts were set up, since the destructor may destroy only those.
    if (err_ != 0) return;
    haveActions_ = true;
    err_ = posix_spawnattr_init(&attr_);
    haveAttr_ = err_ == 0;
  }
  ~SpawnSetup() {
    if (haveActions_) posix_spawn_file_actions_destroy(&actions_);
    if (haveAttr_) posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Standard stream `target` becomes `from`, or /dev/null when `from` is -1.
  void stream(int target, int from) {
    if (err_ != 0) return;
    // dup2 gives a copy without close-on-exec, which is how an end from MakePipe outlives the exec
    // as a standard stream.
    err_ = from >= 0 ? posix_spawn_file_actions_adddup2(&actions_, from, target)
                     : posix_spawn_file_actions_addopen(&actions_, target, "/dev/null",
                                                        target == 0 ? O_RDONLY : O_WRONLY, 0);
  }

  // A blocked or ignored signal stays so across exec. The child starts with
  // an empty mask and SIGPIPE at its default action, whatever the thread
  // that starts it has set (the pipe writer blocks SIGPIPE, a library may
  // ignore it).
  void signalsAndGroup(Detach detach) {
    if (err_ != 0) return;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (detach == Detach::Session) flags |= POSIX_SPAWN_SETSID;
    if (detach == Detach::ProcessGroup) {
      flags |= POSIX_SPAWN_SETPGROUP;
      // Group 0 stands for the child's own id, so it leads a new group.
      err_ = posix_spawnattr_setpgroup(&attr_, 0);
    }
    if (err_ == 0) err_ = posix_spawnattr_setsigmask(&attr_, &none);
    if (err_ == 0) err_ = posix_spawnattr_setsigdefault(&attr_, &defaults);
    // The mask, defaults and group set above take effect only through the flags named here.
    if (err_ == 0) err_ = posix_spawnattr_setflags(&attr_, flags);
  }

  int error() const { return err_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
  bool haveActions_ = false;
  bool haveAttr_ = false;
  int err_ = 0;
};

}  // namespace

std::expected<Pipe, int> MakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::expected<pid_t, int> Spawn(const std::string& path, const std::vector<std::string>& args,
                                const SpawnOptions& options) {
  SpawnSetup setup;
  setup.stream(0, options.stdIn);
  setup.stream(1, options.stdOut);
  setup.stream(2, options.stdErr);
  setup.signalsAndGroup(options.detach);
  if (setup.error() != 0) return std::unexpected(setup.error());

  std::vector<std::string> store;
  store.reserve(args.size() + 1);
  store.push_back(path);
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(store.size() + 1);
  // argv points into store, so store is complete before the first pointer is taken; it must not
  // grow afterwards.
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int err = ::posix_spawn(&pid, path.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  // posix_spawn returns its error number and does not report through errno.
  if (err != 0) return std::unexpected(err);
  return pid;
}

core::Error StartError(const std::string& path, int err) {
  return core::Error(core::Sprintf("启动 %s 失败：%s", path.c_str(), SystemMessage(err).c_str()));
}

int Reap(pid_t pid) {
  int status = 0;
  // A signal handler may interrupt the wait; the child is then still to be reaped, so the call is
  // repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void ReapInBackground(pid_t pid) {
  // The id is captured by value because the thread outlives this call.
  std::thread([pid] { Reap(pid); }).detach();
}

core::Status CheckExit(const std::string& path, int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status)) return core::Fail(core::Sprintf("%s 退出码 %d", path.c_str(), WEXITSTATUS(status)));
  return core::Fail(
      core::Sprintf("%s 被信号 %d 终止", path.c_str(), WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}

int MsLeft(std::chrono::steady_clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
          .count();
  // poll takes a negative time as no limit, so a passed deadline must become 0. Part milliseconds
  // are cut: 1.7 ms left gives 1.
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace platform::posix
