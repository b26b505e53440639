// JSON text handled as text: re-indenting with every literal kept as written,
// and cutting a valid document into the raw spans of its members and
// elements, so that only the few small values a caller needs are decoded
// (strings with core::DecodeJsonString).
//
// Serves only the Codex catalog, whose answer may be tens of megabytes and is
// written back to disk unchanged but for white space.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

/// Nesting deeper than this is rejected rather than followed.
inline constexpr int kMaxJsonDepth = 512;

/// `text` (one JSON value, white space around it allowed) re-indented: one
/// member or element per line, two spaces per level, one space after each
/// colon, {} and [] for empty containers, no final line feed. nullopt when
/// the text is not one valid JSON value (strings must be valid UTF-8) or
/// nests deeper than kMaxJsonDepth.
std::optional<std::string> ReindentJSON(std::string_view text);

/// One member of an object: its name still in JSON form (quotes included)
/// and the raw text of its value.
struct RawMember {
  std::string_view name;
  std::string_view value;
};

/// The members of the object `value`, in order; nullopt when `value` is not
/// an object. `value` must be valid JSON (as ReindentJSON accepts).
std::optional<std::vector<RawMember>> RawObjectMembers(std::string_view value);

/// The raw elements of the list `value`; nullopt when it is not a list.
/// `value` must be valid JSON.
std::optional<std::vector<std::string_view>> RawArrayElements(std::string_view value);

/// The raw value of the last member named `name` (decoded comparison, so
/// escaped names match too), or nullopt.
std::optional<std::string_view> RawMemberValue(const std::vector<RawMember>& members, std::string_view name);

}  // namespace gen
