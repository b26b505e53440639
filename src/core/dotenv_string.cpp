/*
 * One pass copies the text byte by byte; only line-break escapes make the result outgrow the
 * reserved size.
 */
#include "core/dotenv_string.hpp"

namespace core {

std::string DotenvDoubleQuotedBody(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c == '"' ? '\'' : c;
    }
  }
  return out;
}

}  // namespace core
