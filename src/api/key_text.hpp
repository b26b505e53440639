// Rules for key text: recognising a pasted key, cleaning what the user
// supplies, and keeping the key out of every text the user can copy or print.
// Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace api {

/// True when the trimmed text starts with the key prefix, is 20 to 200 bytes
/// long and holds only A-Z, a-z, 0-9, "-" and "_".
bool LooksLikeKey(std::string_view text);

/// Trims white space, then quotes, backticks, blanks and line breaks from
/// both ends, then drops one leading "Bearer " (any case) and trims again.
std::string NormalizeKey(std::string_view text);

/// "(未填写)" for a blank key; for a key longer than 12 bytes its first 6
/// bytes + "******" + its last 4 bytes, each part shortened to whole UTF-8
/// characters; otherwise one "*" per byte.
std::string MaskKey(std::string_view key);

/// `text` with the trimmed key masked wherever it stands, in any form:
/// raw; in the escaped forms the generated files use (JSON strings with and
/// without HTML-safe escapes, TOML basic strings, dotenv values with escaped
/// line breaks), each replaced by the mask in the same form; in text others
/// wrote, with HTML character references, percent-encoding or JSON/TOML
/// escapes, any mixture of them, replaced by the mask. Any run of 12 or more
/// of the key's bytes (a key cut short) is masked too, showing at most the
/// mask's head or tail. A key shorter than 8 bytes leaves the text unchanged.
std::string Scrub(std::string_view text, std::string_view key);

}  // namespace api
