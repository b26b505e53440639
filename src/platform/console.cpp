/*
 * Supplies a sink whose two callables are set but empty, so calling either is valid.
 */
#include "platform/console.hpp"

namespace platform {

TextOutput DiscardOutput() {
  return TextOutput{[](std::string_view) {}, [] {}};
}

}  // namespace platform
