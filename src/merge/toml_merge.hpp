// Merging the generated Codex settings into an existing config.toml.
//
// MergeToml changes only the keys and tables the generator owns and keeps
// every other line byte for byte (comments, blank lines, key order, quoting,
// indentation). The present text must be valid TOML; the result is checked
// against the generated template before it is returned, so a merge either
// yields text that carries exactly the generated values or fails whole.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "gen/codex.hpp"
#include "gen/kv.hpp"

namespace merge {

using TomlTableKeys = std::map<std::string, gen::KVList>;

/// Applies, in this order: rootKeys (set at the top level), removeKeys
/// (deleted from the top level), tables (body replaced or table appended) and
/// tableKeys (tables in ascending name order, keys in list order). Every KV
/// value is TOML value text. Errors: the present text is not TOML, the editor
/// cannot classify a line (wraps ErrTomlStructure()), or verifyToml fails.
core::Result<std::string> MergeToml(std::string_view present, std::string_view configToml,
                                    const gen::KVList& rootKeys, const std::vector<std::string>& removeKeys,
                                    const std::vector<gen::TomlTable>& tables,
                                    const TomlTableKeys& tableKeys);

/// The same with the edit lists of a generator's output.
core::Result<std::string> MergeToml(std::string_view present, std::string_view configToml,
                                    const gen::TomlEdits& edits);

/// Checks that `merged` parses and holds, for every edit, the value that the
/// generated `configToml` holds, and that every value of `present` the edits
/// do not own is unchanged (compared as parsed values, not as text). A
/// replaced table holds our members, may lose the others of its old body, and
/// keeps whatever else it still has (its sub-tables) as it was.
core::Status verifyToml(std::string_view merged, std::string_view configToml, std::string_view present,
                        const gen::KVList& rootKeys, const std::vector<std::string>& removeKeys,
                        const std::vector<gen::TomlTable>& tables, const TomlTableKeys& tableKeys);

}  // namespace merge
