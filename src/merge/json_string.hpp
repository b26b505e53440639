// The one string form the JSON writer uses, for member names and string
// values alike: the minimal form of core/json_string.hpp, which leaves `<`,
// `>`, `&` and non-ASCII text as they are.
//
// Member names read from a file are kept in this form; string values keep
// their literal as written (json_reader.cpp), so compare a value against one
// of ours through writerForm. Pure functions.
#pragma once

#include <string>
#include <string_view>

#include "core/json_string.hpp"

namespace merge {

/// Appends the string form of `s` (quotes included) to `out`.
inline void appendStringForm(std::string& out, std::string_view s) {
  core::AppendJsonString(out, s, core::JsonEscaping::Minimal);
}

/// The JSON literal of a string, in the writer's minimal escaping (quotes
/// included).
inline std::string jsonLiteral(std::string_view s) {
  return core::JsonString(s, core::JsonEscaping::Minimal);
}
inline std::string jsonLiteral(const char* s) {
  return jsonLiteral(std::string_view(s));
}
/// The JSON literal of a boolean: `true` or `false`.
inline std::string jsonLiteral(bool b) {
  return b ? "true" : "false";
}

/// The writer's form of a scalar's text: a string literal re-encoded, so that
/// one string written with other escapes compares equal; other scalars as
/// they are.
inline std::string writerForm(std::string_view raw) {
  if (raw.empty() || raw.front() != '"') return std::string(raw);
  return jsonLiteral(core::DecodeJsonString(raw).value_or(std::string()));
}

/// Decodes a lexically valid JSON string literal (quotes included) to UTF-8.
/// A lone surrogate escape and invalid UTF-8 bytes become U+FFFD.
inline std::string unquoteJSON(std::string_view literal) {
  return core::DecodeJsonString(literal).value_or(std::string());
}

}  // namespace merge
