// Options of a loopback listening socket that no other program may share.
#pragma once

#include <cstdint>

namespace platform {

/// Sets the options that keep a second listener off the socket's port, before
/// it is bound. On Windows SO_EXCLUSIVEADDRUSE, since a socket with
/// SO_REUSEADDR could otherwise bind the same port and take connections.
/// Elsewhere nothing: SO_REUSEPORT, which would let any other socket of the
/// same user share the port, stays off. `socket` is the native handle.
void SetExclusiveListen(std::uintptr_t socket);

}  // namespace platform
