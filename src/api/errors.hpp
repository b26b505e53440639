// The service client's error model.
//
// A failed call is a core::Error whose chain carries one of two typed details:
//  - api::Error: the service answered with a status outside 200..299;
//  - api::NetError: no usable answer came (connection, TLS, time-out,
//    cancellation, a broken body).
// Both survive wrapping: err.As<api::Error>() and err.As<api::NetError>() find
// them anywhere on the chain. Any other error (an unparsable URL, an answer
// that is not the expected JSON) carries neither.
#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace api {

/// A service answer whose HTTP status is outside 200..299.
struct Error {
  int Status = 0;
  std::string Code;     ///< machine code from the body, e.g. "INVALID_API_KEY"; may be empty
  std::string Type;     ///< may be empty
  std::string Message;  ///< from the body, or the body's own text

  /// "HTTP 401 INVALID_API_KEY: bad key", or "HTTP 502: ..." without a code.
  std::string Text() const;
};

/// The request could not be completed. `Err` is the transport's error; the
/// core::Error made by MakeNetError has Err's message and wraps it.
struct NetError {
  core::Error Err;

  /// True when Err reports a time-out or an expired deadline.
  bool Timeout() const;
};

/// The error value of a service error (message: e.Text()).
core::Error MakeError(const Error& e);
/// The error value of a transport failure: the same message as `cause`,
/// `cause` wrapped, the NetError record attached.
core::Error MakeNetError(const core::Error& cause);

/// True when `err`, or any error it wraps, is a time-out (a network time-out
/// or the context's deadline-exceeded error). A cancellation is not.
bool IsTimeout(const core::Error& err);

/// Reads a failed answer's body in any of the usual shapes:
/// {"error":{"code","message","type"}}, {"code","message","type"},
/// {"error":"..."}, or plain text / HTML (its first 200 bytes, then "…").
/// Every text taken from the body has `key` masked (Scrub), a body that is
/// not JSON before it is cut, so no part of the key survives the cut.
Error parseError(int status, std::string_view body, std::string_view key = {});

}  // namespace api
