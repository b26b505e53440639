// The operation table the window host binds: each public operation of App
// by its name, taking the page's JSON array of arguments and answering with
// the JSON form of its result. An error's message is the text the page's
// call is rejected with.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "core/error.hpp"

namespace app {

using Operation = std::function<core::Result<nlohmann::json>(const nlohmann::json& args)>;
using OperationTable = std::vector<std::pair<std::string, Operation>>;

/// Init, ReadClipboardKey, OpenURL, CopyText, Identify, DetectClients,
/// RunningApps, Prepare, Apply, HasBackup, Restore, Diagnostics and
/// CopyDiagnostics, in this order. Missing or null arguments count as empty;
/// an argument of the wrong type rejects the call. Each entry keeps `app` alive.
OperationTable Operations(std::shared_ptr<App> app);

}  // namespace app
