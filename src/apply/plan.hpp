// Planning: the generated configuration of the picked clients becomes an
// ordered list of changes, one per file or user variable, each with the exact
// bytes there now and the exact bytes to write. Nothing is written here.
//
// Files are read through the text-encoding layer and merged with the
// format-preserving editors, so the user's own settings, key order, comments
// and indentation survive. Undecodable or unmergeable files never fail the
// plan: they become "rewrite" or "skip" changes with a note.
#pragma once

#include <string>
#include <variant>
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

/// One generator's output: what one client's files get. The alternatives
/// stand in the order the plan lists their changes.
using Output = std::variant<gen::CodexOutput, gen::ClaudeOutput, gen::DesktopOutput, gen::GeminiOutput,
                            gen::AntigravityOutput, gen::PiOutput>;

/// The output of kind T among `outputs`, or nullptr.
template <class T>
const T* FindOutput(const std::vector<Output>& outputs) {
  for (const Output& o : outputs) {
    if (const T* found = std::get_if<T>(&o)) return found;
  }
  return nullptr;
}

/// Plans the changes for every output, in the fixed order Codex, Claude
/// Code, Claude Desktop, Gemini CLI, Antigravity, pi whatever the order of
/// `outputs`; `onboarding` applies to Claude Code's. Fails when a file cannot be read for a reason other than
/// not existing ("读取 %s 失败：…"), when a user variable cannot be read
/// ("读取用户环境变量 %s 失败：…"), when the fresh pi models file cannot be made,
/// or when two changes that write name one file. A read-only file is planned
/// as "skip"; so are the variables when there is no store to write them to.
core::Result<std::vector<FileChange>> Plan(const Env& env, const std::vector<Output>& outputs,
                                           bool onboarding);

}  // namespace apply
