// Re-indenting of JSON text with every literal kept as written.
//
// A small tokenizer walks the text once; strings and numbers are copied byte
// for byte (escapes included), so the output differs from the input only in
// white space. Used for the Codex catalog file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gen {

/// Nesting deeper than this is rejected rather than followed.
inline constexpr int kMaxJsonDepth = 512;

/// `text` (one JSON value, white space around it allowed) re-indented: one
/// member or element per line, two spaces per level, one space after each
/// colon, {} and [] for empty containers, no final line feed. nullopt when
/// the text is not one valid JSON value or nests deeper than kMaxJsonDepth.
std::optional<std::string> ReindentJSON(std::string_view text);

}  // namespace gen
