// The operation table the window host binds: each public operation of App
// by its name, taking the page's JSON array of arguments and answering with
// the JSON form of its result. An error's message is the text the page's
// call is rejected with.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "host/host.hpp"

namespace app {

/// Init, ReadClipboardKey, OpenURL, CopyText, Identify, DetectClients,
/// RunningApps, Prepare, Apply, HasBackup, Restore, Diagnostics and
/// CopyDiagnostics. Missing or null arguments count as empty; an argument of
/// the wrong type rejects the call. Each entry keeps `app` alive.
host::Operations Operations(std::shared_ptr<App> app);

}  // namespace app
