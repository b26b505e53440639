// Systems other than Windows have no registry.
#include "platform/registry.hpp"

namespace platform {

std::shared_ptr<const Registry> NewSystemRegistry() {
  return nullptr;
}

}  // namespace platform
