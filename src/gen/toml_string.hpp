// TOML basic-string forms used in the generated Codex configuration.
#pragma once

#include <string>
#include <string_view>

#include "core/toml_string.hpp"

namespace gen {

using core::EscapeTomlBasicString;

/// `text` as a quoted TOML basic string.
std::string tomlString(std::string_view text);

/// `model_reasoning_effort = "E"` and a line feed; empty for an empty effort.
std::string ReasoningEffortTomlLine(std::string_view effort);

}  // namespace gen
