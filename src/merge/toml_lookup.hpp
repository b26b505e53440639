// Parsed-value helpers shared by the merge verification and its tests.
// Includes toml++; keep it out of widely included headers.
#pragma once

#include <string_view>

#include "core/error.hpp"
#include "toml/toml.hpp"

namespace merge {

/// Parses text with toml++; a parse error becomes an Error naming line and column.
core::Result<toml::table> parseTomlTable(std::string_view text);

/// Walks a dotted name ("a.b.c") down from `root`; every step but the last
/// must be a table. Returns nullptr when a step is missing or not a table.
const toml::node* lookup(const toml::table& root, std::string_view dotted);

/// Deep equality of parsed values; two absent values are equal.
bool sameValue(const toml::node* a, const toml::node* b);

}  // namespace merge
