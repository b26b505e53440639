// Merges into Claude Code's files: the env block of settings.json and the
// first-run flag of the state file .claude.json. Every member that is not
// ours stays where it is, with the file's indentation unit.
#pragma once

#include <string_view>

#include "core/error.hpp"
#include "gen/kv.hpp"
#include "merge/json_settings.hpp"

namespace merge {

/// Sets each pair of `env` as a string in the "env" object of settings.json
/// (existing entries in place, new ones last) and removes a conflicting
/// "ANTHROPIC_API_KEY". A new file starts with "$schema". Notes: "env" was
/// not an object and was replaced; ANTHROPIC_API_KEY was removed.
core::Result<NotedText> MergeClaudeSettings(std::string_view text, const gen::KVList& env);

/// Sets "hasCompletedOnboarding" to true. When it already is the literal
/// true, the present text comes back unchanged.
core::Result<ChangedText> MergeOnboarding(std::string_view text);

}  // namespace merge
