// The user's request that the program stop: Ctrl-C, a termination signal, or
// on Windows the console window's close, log-off and shutdown.
#pragma once

#include "core/context.hpp"

namespace platform {

/// Cancels `ctx` at the first stop request (SIGINT, SIGTERM and SIGHUP on
/// POSIX; Ctrl-C, Ctrl-Break, the console's close, log-off and shutdown on
/// Windows), so the program can end what it started and return. A second
/// request takes the system's default action and ends the program at once.
/// Installs itself once; later calls do nothing.
void CancelOnStopRequest(const core::Context& ctx);

}  // namespace platform
