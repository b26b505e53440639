// The body of a TOML basic string, as the generated Codex configuration
// writes it. Pure function.
#pragma once

#include <string>
#include <string_view>

namespace core {

/// The body of a TOML basic string, without quotes: backslashes doubled,
/// double quotes backslashed, and the control characters TOML forbids in
/// basic strings (all below U+0020 except tab, and U+007F) written as \b \n
/// \f \r or \uXXXX (upper-case hex). Other bytes are copied as they are.
std::string EscapeTomlBasicString(std::string_view text);

}  // namespace core
