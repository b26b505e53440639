// The update check: is a newer version of the program published?
//
// Reads a small JSON document from the update address and compares its
// version with the running one. It never fails: any problem means that no
// update is offered. An empty address (as shipped) makes no request at all.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/context.hpp"
#include "platform/http.hpp"

namespace version {

/// The whole check, request included, is bounded by this.
inline constexpr std::chrono::seconds kCheckTimeout{8};

/// The update document; other members are ignored.
struct Info {
  std::string Version;
  std::string DownloadURL;
  std::string Notes;
};

struct Update {
  /// The latest version is newer than the running one.
  bool Available = false;
  std::string Latest;
  std::string DownloadURL;
  std::string Notes;
};

/// JSON form {"available","latest","download_url","notes"}.
void to_json(nlohmann::json& j, const Update& u);

/// The HTTP transport meant for Check: the system's, with an overall
/// time-out of kCheckTimeout per request (not the service client's).
std::shared_ptr<platform::HttpTransport> NewCheckTransport();

/// Asks `address` for the update document. A blank address or a null
/// transport gives the empty Update without any request; so does every
/// failure (send, status other than 200, bad JSON, empty version).
Update Check(const core::Context& ctx, const std::shared_ptr<platform::HttpTransport>& http,
             std::string_view address, std::string_view current);

}  // namespace version
