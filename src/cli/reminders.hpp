// Reminders printed before the plan when the run works on the real home
// folder: variables that would override what we write for Gemini CLI and
// Codex, and a Codex command line too old for the catalog's models.
#pragma once

#include "apply/env.hpp"
#include "cli/detection.hpp"
#include "cli/run.hpp"
#include "setup/prepare.hpp"

namespace cli {

/// Detects what the reminders need (the installed clients only when the plan
/// configures Codex), prints each conflicting variable (keys without their
/// values) with the warning about them and the Codex version reminder, and
/// notes the Codex variables in the plan's changes.
void PrintReminders(setup::Prepared& prepared, const apply::Env& env, const Detection& detection,
                    const Writer& say);

}  // namespace cli
