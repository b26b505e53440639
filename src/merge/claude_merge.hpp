// Merges into Claude Code's files: the env block of settings.json and the
// first-run flag of the state file .claude.json. Every member that is not
// ours stays where it is, with the file's indentation unit.
#pragma once

#include <optional>
#include <string_view>

#include "core/error.hpp"
#include "gen/kv.hpp"
#include "merge/json_settings.hpp"
#include "merge/text_edit.hpp"

namespace merge {

/// Sets each pair of `env` as a string in the "env" object of settings.json
/// (existing entries in place, new ones last) and removes a conflicting
/// "ANTHROPIC_API_KEY". A new file starts with "$schema". Notes: "env" was
/// not an object and was replaced; ANTHROPIC_API_KEY was removed.
core::Result<NotedText> MergeClaudeSettings(std::string_view text, const gen::KVList& env);

/// Sets "hasCompletedOnboarding" to true. When it already is the literal
/// true, the present text comes back unchanged.
core::Result<ChangedText> MergeOnboarding(std::string_view text);

/// The same merge as MergeOnboarding, with the same errors, its new text as
/// edits of the present one (for state files of many megabytes). A text already
/// in the writer's layout gets the one member replaced or appended in place;
/// any other text is read into the tree and its whole new text is one edit.
/// `validUtf8`: the caller has checked that the text is valid UTF-8 (Decode
/// does), so it is not checked twice.
core::Result<EditedText> EditOnboarding(std::string_view text, bool validUtf8 = false);

/// The two ways EditOnboarding works, each on its own (for the tests that
/// hold them to the same result): in place, nothing when the text is not
/// provably in the writer's layout; and through the tree.
std::optional<EditedText> editOnboardingInPlace(std::string_view text, bool validUtf8 = false);
core::Result<ChangedText> mergeOnboardingTree(std::string_view text);

}  // namespace merge
