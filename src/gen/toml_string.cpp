/*
 * Builds TOML text in three layers: the escaped body, the quotes around it, and a whole
 * configuration line.
 */
#include "gen/toml_string.hpp"

#include "core/text.hpp"

namespace gen {

std::string EscapeTomlBasicString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Without the cast, UTF-8 bytes from 0x80 up could be negative as char and would pass for
    // control characters below 0x20.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // A raw control character would make the whole file unreadable;
        // tab is the one TOML allows as it is.
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
          out += core::Sprintf("\\u%04X", static_cast<unsigned>(c));
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string tomlString(std::string_view text) {
  return "\"" + EscapeTomlBasicString(text) + "\"";
}

std::string ReasoningEffortTomlLine(std::string_view effort) {
  if (effort.empty()) return {};
  return "model_reasoning_effort = " + tomlString(effort) + "\n";
}

}  // namespace gen
