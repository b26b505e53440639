#include "platform/user_env_store.hpp"

namespace platform {

// POSIX systems have no persistent per-user variable store that every later
// program reads; planning and applying treat the store as absent.
std::shared_ptr<UserEnvStore> NewSystemUserEnvStore() {
  return nullptr;
}

}  // namespace platform
