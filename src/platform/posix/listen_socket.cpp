#include "platform/listen_socket.hpp"

namespace platform {

// A POSIX socket shares its port only with sockets that all set SO_REUSEPORT;
// leaving it off is what keeps others away.
void SetExclusiveListen(std::uintptr_t) {}

}  // namespace platform
