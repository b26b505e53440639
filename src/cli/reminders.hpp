// Reminders printed before the plan when the run works on the real home
// folder: variables that would override Gemini CLI's settings, and a Codex
// command line too old for the catalog's models.
#pragma once

#include "apply/env.hpp"
#include "cli/run.hpp"
#include "gen/catalog.hpp"
#include "gen/gemini.hpp"

namespace cli {

/// Prints each variable that is set elsewhere to another value than Gemini
/// CLI's configuration wants, and the warning about them.
void printEnvConflicts(const gen::GeminiOutput& gemini, const apply::Env& env, const Writer& say);

/// Detects the installed Codex and prints the reminder when its version
/// hides models of the catalog (or the hint for the desktop app).
void printCodexVersion(const gen::Catalog& catalog, const apply::Env& env, const Writer& say);

}  // namespace cli
