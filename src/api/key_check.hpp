// The check of a key before it is used: the key goes into a request header
// and, unchanged, into the clients' files, so a key no service could have
// issued is refused before either happens. Pure function.
#pragma once

#include <string_view>

#include "core/error.hpp"

namespace api {

/// Refuses a (normalised) key that holds a control character (CR, LF, NUL,
/// TAB, DEL, C1), white space or an invisible formatting character (a
/// zero-width space, a byte-order mark, a direction mark), a replacement
/// character, or bytes that are not UTF-8. The message names the position
/// of the first such character, never the key.
core::Status CheckKey(std::string_view key);

}  // namespace api
