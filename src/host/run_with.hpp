// The host's run over explicit capabilities, so that tests can stand in for
// the browser, the standard output and the dialogs. host::Run builds the
// real ones.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"
#include "platform/open_url.hpp"
#include "platform/process_start.hpp"

namespace host {

/// Microsoft's download page for its browser, opened from the
/// runtime-missing prompt.
inline constexpr const char* kBrowserDownloadURL = "https://www.microsoft.com/edge/download";

struct System {
  bool windows = false;
  std::function<std::string(const std::string&)> getenv;
  std::function<void(std::string_view)> writeStdout;
  /// An app-mode browser's program, if one is installed.
  std::function<std::optional<std::string>()> findBrowser;
  std::function<core::Result<std::unique_ptr<platform::StartedProcess>>(const std::string&,
                                                                        const std::vector<std::string>&)>
      start;
  platform::UrlOpener openDefault;
  /// Asks OK or Cancel; true for OK.
  std::function<bool(const std::string& title, const std::string& text)> confirm;
  /// How long the page may be gone before the host ends.
  std::chrono::milliseconds grace{5000};
  /// How long a started window may take to load the page at all.
  std::chrono::milliseconds firstVisit{60000};
  /// How often the presence stream sends a byte.
  std::chrono::milliseconds heartbeat{500};
};

core::Status RunWith(const Settings& settings, Operations operations, core::Context parent,
                     const System& system);

}  // namespace host
