// Reminders printed before the plan when the run works on the real home
// folder: variables that would override what we write for Gemini CLI and
// Codex, and a Codex command line too old for the catalog's models.
#pragma once

#include "apply/env.hpp"
#include "cli/run.hpp"
#include "detect/env.hpp"
#include "detect/env_conflicts.hpp"
#include "gen/catalog.hpp"
#include "gen/gemini.hpp"
#include "setup/prepare.hpp"

namespace cli {

/// The variables set elsewhere that win over what `prepared` writes for
/// Gemini CLI (set to other values) and Codex (set at all), Gemini's first.
std::vector<detect::EnvConflict> PreparedEnvConflicts(const setup::Prepared& prepared,
                                                      const detect::Env& env);

/// Adds to the change of Codex's auth.json the note that names each Codex
/// variable among `conflicts` (by name only).
void NoteEnvConflicts(std::vector<apply::FileChange>& changes,
                      const std::vector<detect::EnvConflict>& conflicts);

/// Prints each of PreparedEnvConflicts (keys without their values) and the
/// warning about them, and notes them in the plan's changes.
void printEnvConflicts(setup::Prepared& prepared, const apply::Env& env, const Writer& say);

/// Detects the installed Codex and prints the reminder when its version
/// hides models of the catalog (or the hint for the desktop app).
void printCodexVersion(const gen::Catalog& catalog, const apply::Env& env, const Writer& say);

}  // namespace cli
