// TOML basic-string forms used in the generated Codex configuration.
#pragma once

#include <string>
#include <string_view>

namespace gen {

/// The body of a TOML basic string: backslashes doubled, double quotes
/// backslashed, and control characters that TOML forbids in basic strings
/// (all below U+0020 except tab, and U+007F) written as \b \n \f \r or \uXXXX.
std::string EscapeTomlBasicString(std::string_view text);

/// `text` as a quoted TOML basic string.
std::string tomlString(std::string_view text);

/// `model_reasoning_effort = "E"` and a line feed; empty for an empty effort.
std::string ReasoningEffortTomlLine(std::string_view effort);

}  // namespace gen
