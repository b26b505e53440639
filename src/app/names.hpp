// The words the wizard shows for clients, plan modes and running
// applications.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/views.hpp"
#include "core/settings.hpp"

namespace app {

/// The display name of a client identifier ("codex" -> "Codex", "desktop" ->
/// "Claude 桌面版", ...); empty for an unknown identifier.
std::string clientName(std::string_view id);

/// Every client of the client table as the page shows it, in the table's
/// order; the usage pages' addresses are `settings`' ones.
std::vector<ClientView> clientViews(const core::Settings& settings);

/// The words for a plan mode identifier; an unknown identifier as it is.
std::string modeText(std::string_view mode);

/// Asks the user to quit the running applications `names` first.
std::string runningMessage(const std::vector<std::string>& names);

}  // namespace app
