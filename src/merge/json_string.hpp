// The one string form the JSON writer uses, for member names and string
// values alike: the minimal form of core/json_string.hpp, which leaves `<`,
// `>`, `&` and non-ASCII text as they are.
//
// Reading a file decodes every string and the writer re-encodes it in this
// form, so escapes the form does not need (`\/`, `\u00e9`) come out as the
// plain character. Pure functions.
#pragma once

#include <string>
#include <string_view>

#include "core/json_string.hpp"

namespace merge {

/// Appends the string form of `s` (quotes included) to `out`.
inline void appendStringForm(std::string& out, std::string_view s) {
  core::AppendJsonString(out, s, core::JsonEscaping::Minimal);
}

/// The compact JSON text of a string (its string form).
inline std::string marshalNoEscape(std::string_view s) {
  return core::JsonString(s, core::JsonEscaping::Minimal);
}
inline std::string marshalNoEscape(const char* s) {
  return marshalNoEscape(std::string_view(s));
}
/// The compact JSON text of a boolean: `true` or `false`.
inline std::string marshalNoEscape(bool b) {
  return b ? "true" : "false";
}

/// Decodes a lexically valid JSON string literal (quotes included) to UTF-8.
/// A lone surrogate escape and invalid UTF-8 bytes become U+FFFD.
inline std::string unquoteJSON(std::string_view literal) {
  return core::DecodeJsonString(literal).value_or(std::string());
}

}  // namespace merge
