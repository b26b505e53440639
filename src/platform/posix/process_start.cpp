// A started program in a session of its own (so the terminal's signals do not
// reach it), its standard streams on /dev/null. Ending it sends SIGTERM, then
// SIGKILL; the handle reaps it.
#include "platform/process_start.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/posix/spawn.hpp"

namespace platform {

namespace {

class PosixProcess : public StartedProcess {
 public:
  explicit PosixProcess(pid_t pid) : pid_(pid) {}
  ~PosixProcess() override {
    // Reap it later if it still runs, so that it never stays a zombie.
    if (Running()) posix::ReapInBackground(pid_);
  }

  bool Running() override {
    std::lock_guard lock(mu_);
    if (ended_) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) ended_ = true;
    return !ended_;
  }

  // An X11 or Wayland session would have to be asked; nothing here does.
  bool ShowsWindows() override { return false; }

  void End() override {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (Running()) {
      ::kill(pid_, SIGKILL);
      std::lock_guard lock(mu_);
      posix::Reap(pid_);
      ended_ = true;
    }
  }

 private:
  std::mutex mu_;
  pid_t pid_;
  bool ended_ = false;
};

}  // namespace

core::Result<std::unique_ptr<StartedProcess>> StartProcess(const std::string& path,
                                                           const std::vector<std::string>& args) {
  auto pid = posix::Spawn(path, args, {.detach = posix::Detach::Session});
  if (!pid) return core::Fail(posix::StartError(path, pid.error()));
  return std::unique_ptr<StartedProcess>(new PosixProcess(*pid));
}

}  // namespace platform
