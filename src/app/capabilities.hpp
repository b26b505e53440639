// What the App object takes from outside: the host's clipboard and browser,
// the system environment record, the HTTP transports, the access lines, the
// detection capabilities, a clock and the system's version line. Plain values,
// so tests hand in fakes (a throwaway home, the fake relay, a fake system).
//
// To build an App for real (window mode):
//   app::Capabilities caps = app::SystemCapabilities();
//   caps.readClipboard  = <the host's clipboard read>;
//   caps.writeClipboard = <the host's clipboard write>;
//   caps.openURL        = <the host's "open in the system browser">;
//   auto a = app::NewApp(std::move(caps));
//   host.Bind(app::Operations(a));            // the operation table
//   on start-up: a->startup(hostContext);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "apply/env.hpp"
#include "apply/manifest.hpp"
#include "core/error.hpp"
#include "detect/env.hpp"
#include "platform/http.hpp"
#include "setup/lines.hpp"

namespace app {

struct Capabilities {
  /// The clipboard's text. Absent: the clipboard reads as failing.
  std::function<core::Result<std::string>()> readClipboard;
  /// Puts text on the clipboard. Absent: every copy fails.
  std::function<core::Status(const std::string&)> writeClipboard;
  /// Opens a URL in the system browser. Absent: nothing opens.
  std::function<void(const std::string&)> openURL;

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
  std::function<apply::TimePoint()> now;
  /// The system line of the diagnostics report.
  std::function<std::string()> osVersion;
};

/// Everything of the real system except the clipboard and the browser,
/// which belong to the window host: apply::SystemEnv, the system HTTP
/// transports, the configured lines and update address, detect::SystemEnv's
/// capabilities, the system clock and diag::OSVersion.
Capabilities SystemCapabilities();

}  // namespace app
