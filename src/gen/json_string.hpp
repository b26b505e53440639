// The JSON string literal used inside generated files.
#pragma once

#include <string>
#include <string_view>

namespace gen {

/// `text` as a JSON string literal, quotes included, with HTML-safe
/// escaping: `"` and `\` backslashed; \b \f \n \r \t; other controls, `<`,
/// `>`, `&`, U+2028 and U+2029 as \u00XX / \u20XX (lower-case hex); invalid
/// UTF-8 bytes become U+FFFD so the result always parses.
std::string jsonString(std::string_view text);

}  // namespace gen
