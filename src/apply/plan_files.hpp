// One planner per client file (and one for Antigravity's variables). Each
// appends its changes to `out`; the first failure ends planning. Internal to
// planning; Plan calls them in the fixed order.
#pragma once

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

using Changes = std::vector<FileChange>;

core::Status planCodex(const Env& env, const gen::CodexOutput& codex, Changes& out);
core::Status planClaude(const Env& env, const gen::ClaudeOutput& claude, bool onboarding, Changes& out);
core::Status planDesktop(const Env& env, const gen::DesktopOutput& desktop, Changes& out);
core::Status planGemini(const Env& env, const gen::GeminiOutput& gemini, Changes& out);
core::Status planAntigravity(const Env& env, const gen::AntigravityOutput& antigravity, Changes& out);
core::Status planPi(const Env& env, const gen::PiOutput& pi, Changes& out);

}  // namespace apply
