// Opening a web address in the user's default browser.
#pragma once

#include <functional>
#include <string>

#include "core/error.hpp"

namespace platform {

/// A capability value for logic that opens addresses (fakes record them).
using UrlOpener = std::function<core::Status(const std::string& url)>;

/// Asks the system to open `url` in the default browser (ShellExecuteW on
/// Windows, xdg-open elsewhere) without waiting for the browser. Fails when
/// the system cannot start anything for it.
core::Status OpenURL(const std::string& url);

}  // namespace platform
