/*
 * Sends the service's GET requests and turns each outcome into a value or an error. FetchUsage,
 * FetchModels and FetchCodexCatalog build a URL on APIBase and call getJSON, which sends through
 * get and then judges the status. Usage and models are decoded afterwards, while the catalog body
 * is handed on as it came. What belongs to one request lives in locals of const methods, so
 * threads can share a Client while its fields stay unassigned.
 */
#include "api/client.hpp"

#include "api/key_check.hpp"
#include "core/text.hpp"

namespace api {

namespace {

// Percent-encodes a query component the way HTML forms do (space as "+").
std::string queryEscape(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // With a signed char, bytes from 0x80 up would be negative and index kHex out of range. "é" (C3
  // A9) becomes "%C3%A9".
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

core::Error unexpectedJSON(const core::Error& cause) {
  return core::Error::Wrap("响应不是预期的 JSON：", cause);
}

}  // namespace

std::string APIBase(std::string_view base) {
  std::string_view s = core::TrimSpace(base);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  // The size test keeps size() - 3 from wrapping on short input. Slashes are already gone, so
  // "/v1///" matches here, while "/v10" ends in "v10" and gets "/v1" added.
  if (s.size() >= 3 && core::EqualFoldASCII(s.substr(s.size() - 3), "/v1")) return std::string(s);
  return std::string(s) + "/v1";
}

std::string ProgramUserAgent(std::string_view version) {
  return "quelto-setup/" + std::string(version);
}

Client New(std::string_view version) {
  Client c;
  c.HTTP = platform::NewSystemHttpTransport(kClientTimeout);
  c.UserAgent = ProgramUserAgent(version);
  return c;
}

core::Result<platform::HttpResponse> Client::get(const core::Context& ctx, const std::string& url,
                                                 std::string_view key) const {
  // Returned without MakeNetError, so callers can tell a bad URL or key from a failed connection.
  if (auto parsed = platform::ParseHttpUrl(url); !parsed) return core::Fail(parsed.error());
  // A line break in the key would add a header of its own to the request.
  if (auto checked = CheckKey(key); !checked) return core::Fail(checked.error());
  platform::HttpRequest req;
  req.method = "GET";
  req.url = url;
  if (!key.empty()) req.headers.push_back({"Authorization", "Bearer " + std::string(key)});
  req.headers.push_back({"Accept", "application/json"});
  if (!UserAgent.empty()) req.headers.push_back({"User-Agent", UserAgent});
  req.maxBody = kMaxBodyBytes;
  // A Client built without New may have no transport; this must come before the dereference below.
  if (!HTTP) return core::Fail(MakeNetError(core::Error("没有可用的 HTTP 客户端")));
  auto resp = HTTP->Do(ctx, req);
  if (!resp) return core::Fail(MakeNetError(resp.error()));
  return resp;
}

core::Result<std::string> Client::getJSON(const core::Context& ctx, const std::string& url,
                                          std::string_view key, std::string* body) const {
  auto resp = get(ctx, url, key);
  if (!resp) return core::Fail(resp.error());
  // Copied rather than moved, because the body is still needed below; done before the status test
  // so that failed answers reach the caller too.
  if (body != nullptr) *body = resp->body;
  if (resp->status < 200 || resp->status > 299)
    return core::Fail(MakeError(parseError(resp->status, resp->body, key)));
  return std::move(resp->body);
}

core::Result<Usage> Client::FetchUsage(const core::Context& ctx, std::string_view base,
                                       std::string_view key) const {
  auto body = getJSON(ctx, APIBase(base) + "/usage", key);
  if (!body) return core::Fail(body.error());
  auto usage = DecodeUsage(*body);
  if (!usage) return core::Fail(unexpectedJSON(usage.error()));
  return usage;
}

core::Result<std::vector<std::string>> Client::FetchModels(const core::Context& ctx, std::string_view base,
                                                           std::string_view key) const {
  auto body = getJSON(ctx, APIBase(base) + "/models", key);
  if (!body) return core::Fail(body.error());
  auto ids = DecodeModelIDs(*body);
  if (!ids) return core::Fail(unexpectedJSON(ids.error()));
  return ids;
}

core::Result<std::string> Client::FetchCodexCatalog(const core::Context& ctx, std::string_view base,
                                                    std::string_view key) const {
  std::string url = APIBase(base) + "/models?client_version=" + queryEscape(kCodexClientVersion);
  return getJSON(ctx, url, key);
}

}  // namespace api
