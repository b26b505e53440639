// What the App object takes from outside: the host's clipboard and browser,
// the system environment record, the HTTP transports, the access lines, the
// detection capabilities, a clock and the system's version line. Plain values,
// so tests hand in fakes (a throwaway home, the fake relay, a fake system).
//
// To build an App for real (window mode):
//   auto a = app::NewApp(app::SystemCapabilities());
//   host::Settings settings;                  // size, user-data folder, ...
//   settings.onStartup = [a](core::Context ctx) { a->startup(ctx); };
//   host::Run(settings, app::Operations(a));
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "apply/env.hpp"
#include "core/error.hpp"
#include "core/time.hpp"
#include "detect/env.hpp"
#include "platform/clipboard.hpp"
#include "platform/http.hpp"
#include "platform/open_url.hpp"
#include "setup/lines.hpp"

namespace app {

struct Capabilities {
  /// The clipboard. An absent function reads as failing, or fails to copy.
  platform::Clipboard clipboard;
  /// Opens a URL in the system browser. Absent: nothing opens.
  platform::UrlOpener openURL;

  /// The environment record (home folder, environment lookup, user variable
  /// store); its error becomes the App's home error. Absent: an error.
  std::function<core::Result<apply::Env>()> systemEnv;
  /// The service client's transport (60 s per request).
  std::shared_ptr<platform::HttpTransport> serviceHTTP;
  /// The update check's transport (8 s per request); null makes no check.
  std::shared_ptr<platform::HttpTransport> updateHTTP;
  /// The update document's address; empty makes no check.
  std::string updateURL;
  /// The access lines identification probes.
  std::function<setup::Lines()> lines;
  /// The detection capabilities. Home and Getenv are replaced by those of
  /// the App's environment record.
  detect::Env detection;
  /// The current time.
  std::function<core::TimePoint()> now;
  /// The system line of the diagnostics report.
  std::function<std::string()> osVersion;
};

/// The real system: its clipboard and browser, apply::SystemEnv, the system
/// HTTP transports, the configured lines and update address,
/// detect::SystemEnv's capabilities, the system clock and diag::OSVersion.
Capabilities SystemCapabilities();

}  // namespace app
