#include "core/toml_string.hpp"

#include "core/text.hpp"

namespace core {

std::string EscapeTomlBasicString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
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
          out += Sprintf("\\u%04X", static_cast<unsigned>(c));
        } else {
          out += ch;
        }
    }
  }
  return out;
}

}  // namespace core
