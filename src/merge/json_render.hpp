// The JSON writer: lays a tree out with one indentation unit. Every member
// and every array element gets a line of its own; an empty object or array
// is written `{}` or `[]`; a member is `"name": value`. No other white space
// is produced.
#pragma once

#include <string>
#include <string_view>

#include "merge/json_tree.hpp"

namespace merge {

/// The indentation unit of an existing file: the leading run of the first
/// line indented by a tab (one tab) or by 2 to 8 blanks (that run as it
/// is); two spaces when no line decides.
std::string detectIndent(std::string_view text);

/// The whole document text of `node` with the indent unit, ending with one
/// line feed. The output is sized exactly before it is written.
std::string render(const JsonNode& node, std::string_view unit);

}  // namespace merge
