// The HTTP transport: one GET (or other body-less request) at a time, with
// ordered headers, the caller's Context and a bounded body.
//
// The system transport is libcurl on POSIX systems (proxies from the usual
// environment variables, the system's CA store) and WinHTTP on Windows (the
// user's proxy settings). One transport is safe to use from several threads at
// once; it keeps no per-request state between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.hpp"
#include "core/error.hpp"

namespace platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  /// Sent in this order, after the transport's own Host line.
  std::vector<HttpHeader> headers;
  /// At most this many bytes of the body are kept; the rest is never read
  /// into memory (the connection is dropped instead).
  std::size_t maxBody = std::numeric_limits<std::size_t>::max();
};

struct HttpResponse {
  int status = 0;
  std::string body;
  /// The body was longer than maxBody; `body` holds its first maxBody bytes.
  bool truncated = false;
};

/// Attached as detail to a transport failure whose cause is not the network
/// itself but something the user can mend on this computer
/// (err.As<HttpFailure>()).
struct HttpFailure {
  enum class Reason {
    Certificate,  ///< the server's certificate was refused
    ProxyLogin,   ///< the proxy wants a login (407) before it connects on
  };
  /// Why the certificate was refused, as far as the system tells.
  enum class Certificate {
    Unknown,
    OutOfDate,        ///< expired or not yet valid: often this computer's clock
    UntrustedIssuer,  ///< not from a trusted authority: often HTTPS scanning or a company proxy
    WrongName,        ///< issued for another name
    Revoked,          ///< revoked, or its revocation could not be checked
  };
  Reason reason = Reason::Certificate;
  Certificate certificate = Certificate::Unknown;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  /// Sends `req` and reads the answer. Any HTTP status is a success here.
  /// Failures are core::Error values:
  ///  - the caller's context was cancelled: wraps core::ErrCanceled();
  ///  - the caller's deadline passed: wraps core::ErrDeadlineExceeded();
  ///  - the transport's own time-out (or the system's connect or receive
  ///    time-out) ran out: kind core::ErrorKind::Timeout;
  ///  - anything else (DNS, refused connection, TLS, a broken body): kind None;
  ///    a refused certificate and a proxy that wants a login carry an
  ///    HttpFailure. A proxy's 407 answer to a plain-HTTP request is an
  ///    answer like any other (status 407).
  /// A URL that ParseHttpUrl rejects fails with ParseHttpUrl's error.
  virtual core::Result<HttpResponse> Do(const core::Context& ctx, const HttpRequest& req) = 0;
};

/// The transport of this system. `timeout` bounds each request as a whole
/// (connect, headers and body together); zero means no bound of its own.
std::shared_ptr<HttpTransport> NewSystemHttpTransport(std::chrono::milliseconds timeout);

/// The parts of an absolute http or https URL.
struct HttpUrl {
  std::string scheme;  ///< "http" or "https", lower case
  std::string host;    ///< without brackets for an IPv6 literal
  int port = 0;        ///< the explicit port, or 80 / 443
  std::string target;  ///< path and query as sent on the request line ("/" when empty)
};

/// Splits `url`. Fails (with a message naming the URL) on a missing or
/// unsupported scheme, an empty host, a bad port, user information, white
/// space or control characters, or a malformed percent escape.
core::Result<HttpUrl> ParseHttpUrl(std::string_view url);

}  // namespace platform
