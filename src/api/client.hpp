// The service client: the program's only speaker of the service's HTTP API.
//
// One Client is shared by the whole program and used from several threads at
// once; it holds no per-request state. Every call takes the caller's context
// and stops when it is cancelled or its deadline passes. No call retries.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/errors.hpp"
#include "api/records.hpp"
#include "core/context.hpp"
#include "core/error.hpp"
#include "platform/http.hpp"

namespace api {

/// Answers are read whole, up to this many bytes; the rest is not read.
inline constexpr std::size_t kMaxBodyBytes = 32u << 20;
/// The overall per-request time-out of the client made by New.
inline constexpr std::chrono::seconds kClientTimeout{60};
/// The Codex client version the catalog is asked for (fixed, not the installed one).
inline constexpr std::string_view kCodexClientVersion = "0.169.1";

class Client {
 public:
  /// The transport requests go through (shared, thread-safe).
  std::shared_ptr<platform::HttpTransport> HTTP;
  /// Sent as User-Agent; empty sends no such header.
  std::string UserAgent;

  /// GET APIBase(base)/usage with the key, decoded.
  core::Result<Usage> FetchUsage(const core::Context& ctx, std::string_view base, std::string_view key) const;
  /// GET APIBase(base)/models with the key: the model ids in the answer's order.
  core::Result<std::vector<std::string>> FetchModels(const core::Context& ctx, std::string_view base,
                                                     std::string_view key) const;
  /// GET APIBase(base)/models?client_version=0.169.1 with the key; the body
  /// undecoded.
  core::Result<std::string> FetchCodexCatalog(const core::Context& ctx, std::string_view base,
                                              std::string_view key) const;

  /// One GET with the service's headers ("Authorization" when the key is not
  /// empty, "Accept", "User-Agent" when set, in this order) and the body
  /// bounded at kMaxBodyBytes. An unparsable URL fails with the parser's
  /// error as it is; a failure to send or read is a NetError. Any status is
  /// a success here.
  core::Result<platform::HttpResponse> get(const core::Context& ctx, const std::string& url,
                                           std::string_view key) const;

  /// get() and then: a status outside 200..299 fails with parseError's
  /// Error; otherwise the body. `body` (when given) receives the body on
  /// every path where one was read.
  core::Result<std::string> getJSON(const core::Context& ctx, const std::string& url, std::string_view key,
                                    std::string* body = nullptr) const;
};

/// The program's User-Agent: "quelto-setup/<version>".
std::string ProgramUserAgent(std::string_view version);

/// The program's client: the system transport with a 60 s overall time-out
/// per request and ProgramUserAgent(version).
Client New(std::string_view version);

/// The API root of a base URL: white space trimmed, trailing "/" removed, and
/// "/v1" appended unless it already ends in /v1 (in any case).
std::string APIBase(std::string_view base);

}  // namespace api
