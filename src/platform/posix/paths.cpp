/*
 * Forwards to PathFromUtf8 and PosixPathRules, with no conversion of its own.
 */
#include "platform/paths.hpp"

namespace platform {

std::filesystem::path SystemPath(std::string_view utf8) {
  return PathFromUtf8(utf8);
}

PathRules NativePathRules() {
  return PosixPathRules();
}

}  // namespace platform
