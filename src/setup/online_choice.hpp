// The choice of an online run, as both drivers build it: what identification
// learned about the key, completed by the user's pick of line, clients and
// model.
#pragma once

#include <string>
#include <vector>

#include "gen/platform.hpp"
#include "setup/identify.hpp"
#include "setup/lines.hpp"
#include "setup/prepare.hpp"

namespace setup {

/// The choice for `key` (normalised) on `line`: the identified platform, the
/// line's address, `clients` in the user's order, `geminiModel` as given and
/// the onboarding flag; for a Gemini group also the key's chat models, which
/// Prepare checks the model against. No download and no check happen here.
Choice OnlineChoice(const Identity& id, const LineOption& line, std::string key,
                    std::vector<gen::Client> clients, std::string geminiModel, bool onboarding);

}  // namespace setup
