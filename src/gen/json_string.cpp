/*
 * Builds a quoted JSON literal by decoding the text one code point at a time and appending either
 * an escape or the code point encoded as UTF-8 again.
 */
#include "gen/json_string.hpp"

#include "core/text.hpp"
#include "core/utf.hpp"

namespace gen {

std::string jsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (size_t i = 0; i < text.size();) {
    size_t len = 0;
    // len receives the number of bytes used, which moves the loop on to the next code point.
    char32_t cp = core::DecodeUtf8At(text, i, len);
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
      case '>':
      case '&':
      case 0x2028:
      case 0x2029:
        out += core::Sprintf("\\u%04x", static_cast<unsigned>(cp));
        break;
      default:
        if (cp < 0x20) {
          out += core::Sprintf("\\u%04x", static_cast<unsigned>(cp));
        } else {
          // Valid sequences are copied; an invalid byte decodes as U+FFFD.
          core::AppendUtf8(out, cp);
        }
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace gen
