/*
 * Stops other sockets from sharing the port, even with SO_REUSEADDR; must run before bind.
 */
#include "platform/listen_socket.hpp"

#include <winsock2.h>

namespace platform {

void SetExclusiveListen(std::uintptr_t socket) {
  BOOL yes = TRUE;
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
             reinterpret_cast<const char*>(&yes), sizeof(yes));
}

}  // namespace platform
