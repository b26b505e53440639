#include "version/check.hpp"

#include <optional>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/text.hpp"
#include "version/newer.hpp"

namespace version {

namespace {

// The first JSON value of the body as an Info; nullopt when the body does
// not start with one, or when it is not an object whose named members are
// text (null counts as absent). Whatever follows the first value is ignored.
std::optional<Info> decodeInfo(const std::string& body) {
  nlohmann::json doc;
  try {
    std::istringstream in(body);
    in >> doc;  // reads one value, unlike json::parse
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (doc.is_null()) return Info{};
  if (!doc.is_object()) return std::nullopt;
  Info info;
  const std::pair<const char*, std::string*> members[] = {
      {"version", &info.Version}, {"download_url", &info.DownloadURL}, {"notes", &info.Notes}};
  for (auto [name, field] : members) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) continue;
    if (!it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  return info;
}

}  // namespace

void to_json(nlohmann::json& j, const Update& u) {
  j = {{"available", u.Available}, {"latest", u.Latest}, {"download_url", u.DownloadURL}, {"notes", u.Notes}};
}

std::shared_ptr<platform::HttpTransport> NewCheckTransport() {
  return platform::NewSystemHttpTransport(
      std::chrono::duration_cast<std::chrono::milliseconds>(kCheckTimeout));
}

Update Check(const core::Context& ctx, const std::shared_ptr<platform::HttpTransport>& http,
             std::string_view address, std::string_view current) {
  if (core::TrimSpace(address).empty() || http == nullptr) return {};
  core::Context checkCtx = ctx.WithTimeout(kCheckTimeout);
  platform::HttpRequest req;
  req.url = std::string(address);
  auto resp = http->Do(checkCtx, req);
  checkCtx.Cancel();
  if (!resp || resp->status != 200) return {};
  std::optional<Info> info = decodeInfo(resp->body);
  if (!info || info->Version.empty()) return {};
  return Update{Newer(info->Version, current), info->Version, info->DownloadURL, info->Notes};
}

}  // namespace version
