#include "program/window.hpp"

#include <memory>
#include <utility>

#include "app/app.hpp"
#include "app/capabilities.hpp"
#include "app/operations.hpp"
#include "apply/env.hpp"
#include "platform/paths.hpp"
#include "platform/std_streams.hpp"
#include "platform/stop_request.hpp"
#include "program/error_box.hpp"

namespace quelto {

host::Settings WindowSettings(const std::string& home) {
  host::Settings s;
  s.width = 900;
  s.height = 680;
  if (!home.empty()) {
    s.userDataDir = platform::JoinPath({home, ".quelto-setup", "webview"});
    s.launchDir = platform::JoinPath({home, ".quelto-setup"});
  }
  return s;
}

int RunWindow() {
  std::shared_ptr<app::App> a = app::NewApp(app::SystemCapabilities());
  // The same home folder App finds; unknown, the browser keeps its default.
  core::Result<apply::Env> env = apply::SystemEnv();
  host::Settings settings = WindowSettings(env ? env->Home : std::string());
  settings.onStartup = [a](core::Context ctx) { a->startup(std::move(ctx)); };
  // Ctrl-C, a termination signal or the console's close end the window
  // (and the browser started for it) as the page's leaving does.
  core::Context stop = core::Context::Background().WithCancel();
  platform::CancelOnStopRequest(stop);
  core::Status ran = host::Run(settings, app::Operations(a), stop);
  if (!ran) {
    platform::WriteStandardError("Error: " + ran.error().Message() + "\n");
    // Started by a double-click there is no console to read that line in.
    ShowErrorBox(settings.texts.errorTitle, ran.error().Message());
  }
  return 0;
}

}  // namespace quelto
