// The stages of a run after the option checks: restoring, and the pipeline
// of identification, preparation, plan and writing.
#pragma once

#include <string>

#include "apply/env.hpp"
#include "cli/detection.hpp"
#include "cli/options.hpp"
#include "cli/run.hpp"
#include "setup/lines.hpp"

namespace cli {

/// The --restore branch; returns the exit code.
int RunRestore(const apply::Env& env, const Writer& out);

/// Identification on `lines` (or offline preparation), the plan and, with
/// --apply, writing. `key` is normalised and not empty. Without --home the
/// reminders come from `detection`. Returns the exit code.
int RunSetup(const Options& options, const std::string& key, const apply::Env& env, const setup::Lines& lines,
             const Detection& detection, const Writer& out);

}  // namespace cli
