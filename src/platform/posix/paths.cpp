/*
 * Makes the POSIX path rules this platform's native ones.
 */
#include "platform/paths.hpp"

namespace platform {

PathRules NativePathRules() {
  return PosixPathRules();
}

}  // namespace platform
