// Finding a browser that can show the page as an app window (--app=URL).
//
// On Windows: Microsoft Edge, then Google Chrome, each first through its App
// Paths registration (HKCU, then HKLM), then in its usual install folders
// under Program Files (x86), Program Files and the user's LOCALAPPDATA.
// Elsewhere: chromium, chromium-browser, google-chrome, google-chrome-stable,
// microsoft-edge on PATH. The system is seen only through the capabilities.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "platform/registry.hpp"

namespace host {

struct BrowserSearchEnv {
  bool windows = false;
  std::function<std::string(const std::string&)> getenv;
  std::function<core::Result<std::string>(const std::string&)> lookPath;
  std::shared_ptr<const platform::Registry> registry;  ///< may be null
  std::function<bool(const std::string&)> isFile;
};

/// The search over this system's environment, PATH, registry and files.
BrowserSearchEnv SystemBrowserSearch();

/// The browser's program, or nullopt when none is installed.
std::optional<std::string> FindAppBrowser(const BrowserSearchEnv& env);

/// The arguments that open `url` in an app window of `width` × `height` with
/// user-data folder `userDataDir` (left to the browser when empty), without
/// first-run or default-browser questions.
std::vector<std::string> AppModeArgs(const std::string& url, const std::string& userDataDir, int width,
                                     int height);

}  // namespace host
