// Window mode: the wizard page in one window, with App bound to it.
#pragma once

#include <string>

#include "host/host.hpp"

namespace quelto {

/// The window's settings: 900×680, and the browser's user-data folder
/// `webview` in `.quelto-setup` under `home` (none when the home folder is
/// unknown, `home` empty, so the browser's default applies).
host::Settings WindowSettings(const std::string& home);

/// Builds App from the real system, runs the host with App's operations until
/// the page is gone, and hands the host's context to App on start-up. A host
/// failure is printed as "Error: " and its text on standard error and, on
/// Windows unless standard error is a pipe or a file (a double-click has
/// neither), also shown in an error message box. Returns the exit code, 0 either way.
int RunWindow();

}  // namespace quelto
