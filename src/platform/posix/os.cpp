#include "platform/os.hpp"

namespace platform {

bool IsWindows() {
  return false;
}

}  // namespace platform
