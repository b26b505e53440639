// The one dotenv value form that needs escapes. Pure function.
#pragma once

#include <string>
#include <string_view>

namespace core {

/// The body of a double-quoted dotenv value for a text that holds every
/// quote kind: line feeds and carriage returns as \n and \r, and double
/// quotes, which cannot be written there, as single ones. Other bytes are
/// copied as they are.
std::string DotenvDoubleQuotedBody(std::string_view text);

}  // namespace core
