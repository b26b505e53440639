// The online stage of a run: identify the key, print the lines and what was
// learned, and complete the choice from it.
#pragma once

#include <string>
#include <variant>

#include "api/client.hpp"
#include "cli/options.hpp"
#include "cli/run.hpp"
#include "setup/lines.hpp"
#include "setup/prepare.hpp"

namespace cli {

/// The completed choice, or the exit code when the run stops here.
using OnlineOutcome = std::variant<setup::Choice, int>;

/// Identifies `key` on `lines` and prints the identification report.
OnlineOutcome RunOnline(const Options& options, const std::string& key, const api::Client& client,
                        const setup::Lines& lines, const Writer& say);

}  // namespace cli
