/*
 * Fills Capabilities with the real system's functions, transports and update address. Most
 * functions are stored, not called: the environment record, for instance, is read only when its
 * holder calls systemEnv. The update address is read from the settings once, here.
 */
#include "api/client.hpp"
#include "app/capabilities.hpp"
#include "core/settings.hpp"
#include "diag/os_version.hpp"
#include "platform/process_env.hpp"
#include "version/check.hpp"

namespace app {

Capabilities SystemCapabilities() {
  Capabilities caps;
  caps.clipboard = platform::SystemClipboard();
  caps.openURL = platform::OpenURL;
  caps.systemEnv = apply::SystemEnv;
  caps.serviceHTTP = platform::NewSystemHttpTransport(api::kClientTimeout);
  caps.updateHTTP = version::NewCheckTransport();
  caps.updateURL = core::GetSettings().updateURL;
  caps.lines = setup::DefaultLines;
  // Home and Getenv are the App's own; only the system capabilities count here.
  caps.detection = detect::SystemEnv("", platform::Getenv);
  caps.now = [] { return std::chrono::system_clock::now(); };
  caps.osVersion = diag::OSVersion;
  return caps;
}

}  // namespace app
