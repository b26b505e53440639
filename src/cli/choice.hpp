// The user's choice as the command line builds it: the clients picked from
// --clients, the default client lists of the offline platforms, and the
// offline choice made from the options alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.hpp"
#include "setup/prepare.hpp"

namespace cli {

/// The clients an offline run of `platform` configures by default.
std::vector<std::string> DefaultClients(std::string_view platform);

/// Picks from the candidate list: with several candidates and --clients
/// given, the names of --clients in their order (blanks around each removed);
/// otherwise the first candidate only; no candidates, no clients.
std::vector<std::string> SelectClients(const std::vector<std::string>& candidates, std::string_view clients);

/// The choice of an offline run, from the options only.
setup::Choice OfflineChoice(const Options& options, const std::string& key);

}  // namespace cli
