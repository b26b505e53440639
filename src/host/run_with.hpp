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

/// How long the program waits for someone to open the printed address when
/// it starts no browser (QUELTO_SETUP_BROWSER=none). The environment variable
/// QUELTO_SETUP_NO_VISIT_SECONDS, when it holds a positive number of seconds,
/// stands in for it (tests).
inline constexpr std::chrono::minutes kNoVisitLimit{30};

/// What a Linux user without a browser that can show the page is told.
inline constexpr const char* kNoBrowserText =
    "没有找到可以显示配置向导的浏览器：请安装 Chromium、Google Chrome 或 Microsoft Edge 后重新打开本程序。";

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
  /// How long the printed address may wait for its first visit.
  std::chrono::milliseconds noVisit{kNoVisitLimit};
  /// How often the presence stream sends a byte.
  std::chrono::milliseconds heartbeat{500};
};

core::Status RunWith(const Settings& settings, Operations operations, core::Context parent,
                     const System& system);

}  // namespace host
