// Starting and reaping child programs on POSIX systems. Every program this
// one starts (browsers, xdg-open, clipboard helpers, version runs) goes
// through Spawn: one posix_spawn with the streams, the session or process
// group, and the signal state the caller asks for. posix_spawn runs none of
// our code in the child, so nothing after the fork has to be
// async-signal-safe, and a program that cannot be executed is reported by
// Spawn itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "platform/posix/unique_fd.hpp"

namespace platform::posix {

/// Both ends of a pipe. They are closed on exec: a child gets an end only
/// as one of its standard streams.
struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

/// A new pipe, or the errno of the failure.
std::expected<Pipe, int> MakePipe();

/// How far the child is set apart from this process.
enum class Detach {
  None,          ///< stays in this process group and session
  ProcessGroup,  ///< leads a process group of its own: kill(-pid, ...) reaches all it starts
  Session,       ///< leads a session of its own: the terminal's signals do not reach it
};

struct SpawnOptions {
  /// The descriptors the child gets as standard input, output and error
  /// (one may serve two); -1 gives it /dev/null.
  int stdIn = -1;
  int stdOut = -1;
  int stdErr = -1;
  Detach detach = Detach::None;
};

/// Starts `path` with `args` after its own name, in this process's
/// environment, with no signal blocked and SIGPIPE at its default action
/// whatever this process does with them. Descriptors of this process that
/// are not close-on-exec stay open in the child. Gives the child's id, or the
/// errno of the failure (a program that cannot be executed included).
std::expected<pid_t, int> Spawn(const std::string& path, const std::vector<std::string>& args,
                                const SpawnOptions& options);

/// "启动 <path> 失败：<the system's reason for err>".
core::Error StartError(const std::string& path, int err);

/// Waits for the child to end and gives its wait status.
int Reap(pid_t pid);

/// Reaps the child on a detached thread whenever it ends, so that it never
/// stays a zombie; for children nobody waits for.
void ReapInBackground(pid_t pid);

/// Success for a wait status of exit code 0; otherwise "<path> 退出码 N" or
/// "<path> 被信号 N 终止".
core::Status CheckExit(const std::string& path, int status);

/// The milliseconds left until `deadline`, for poll(); 0 once it has passed.
int MsLeft(std::chrono::steady_clock::time_point deadline);

}  // namespace platform::posix
