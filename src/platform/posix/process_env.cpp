/*
 * Copies a variable's value out of the C environment, turning a null answer into an empty string.
 */
#include "platform/process_env.hpp"

#include <cstdlib>

namespace platform {

std::string Getenv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v != nullptr ? std::string(v) : std::string();
}

}  // namespace platform
