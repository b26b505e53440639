#include "gen/toml_string.hpp"

namespace gen {

std::string tomlString(std::string_view text) {
  return "\"" + core::EscapeTomlBasicString(text) + "\"";
}

std::string ReasoningEffortTomlLine(std::string_view effort) {
  if (effort.empty()) return {};
  return "model_reasoning_effort = " + tomlString(effort) + "\n";
}

}  // namespace gen
