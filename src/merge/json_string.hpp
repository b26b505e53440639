// The one string form the JSON writer uses, for member names and string
// values alike: double quotes around the text; `"` and `\` escaped with a
// backslash; \b \f \n \r \t for those controls, \u00xx (lower-case hex) for
// the other characters below U+0020; \u2028 and \u2029 escaped; invalid UTF-8
// replaced by U+FFFD; everything else, `<`, `>`, `&` and non-ASCII included,
// written as it is.
//
// Reading a file decodes every string and the writer re-encodes it in this
// form, so escapes the form does not need (`\/`, `\u00e9`) come out as the
// plain character. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace merge {

/// Appends the string form of `s` (quotes included) to `out`.
void appendStringForm(std::string& out, std::string_view s);

/// The compact JSON text of a string (its string form).
std::string marshalNoEscape(std::string_view s);
inline std::string marshalNoEscape(const char* s) {
  return marshalNoEscape(std::string_view(s));
}
/// The compact JSON text of a boolean: `true` or `false`.
std::string marshalNoEscape(bool b);

/// Decodes a lexically valid JSON string literal (quotes included) to UTF-8.
/// A lone surrogate escape and invalid UTF-8 bytes become U+FFFD.
std::string unquoteJSON(std::string_view literal);

}  // namespace merge
