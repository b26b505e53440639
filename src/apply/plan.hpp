// Planning: the generated configuration of the picked clients becomes an
// ordered list of changes, one per file or user variable, each with the exact
// bytes there now and the exact bytes to write. Nothing is written here.
//
// Files are read through the text-encoding layer and merged with the
// format-preserving editors, so the user's own settings, key order, comments
// and indentation survive. Undecodable or unmergeable files never fail the
// plan: they become "rewrite" or "skip" changes with a note.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apply/env.hpp"
#include "apply/file_change.hpp"
#include "core/error.hpp"
#include "gen/antigravity.hpp"
#include "gen/claude.hpp"
#include "gen/codex.hpp"
#include "gen/gemini.hpp"
#include "gen/pi.hpp"

namespace apply {

/// Plans the changes for every given output, in the fixed order Codex, Claude
/// Code, Claude Desktop, Gemini CLI, Antigravity, pi. An absent output plans
/// nothing. Fails when a file cannot be read for a reason other than not
/// existing ("读取 %s 失败：…"), when a user variable cannot be read
/// ("读取用户环境变量 %s 失败：…"), when the fresh pi models file cannot be made,
/// or when two changes that write name one file. A read-only file is planned
/// as "skip"; so are the variables when there is no store to write them to.
core::Result<std::vector<FileChange>> Plan(const Env& env, const std::optional<gen::CodexOutput>& codex,
                                           const std::optional<gen::ClaudeOutput>& claude,
                                           const std::optional<gen::DesktopOutput>& desktop, bool onboarding,
                                           const std::optional<gen::GeminiOutput>& gemini,
                                           const std::optional<gen::AntigravityOutput>& antigravity,
                                           const std::optional<gen::PiOutput>& pi);

}  // namespace apply
