#include "platform/os.hpp"

namespace platform {

bool IsWindows() {
  return true;
}

}  // namespace platform
