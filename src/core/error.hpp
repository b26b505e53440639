// Error values shared by every module.
//
// An Error is an immutable, cheaply copied value: a UTF-8 message, an optional
// wrapped cause, an optional kind and optional typed detail. Copies share one
// node, so a sentinel error keeps its identity when it is returned, wrapped and
// compared again further up. Result<T> is std::expected<T, Error>.
#pragma once

#include <any>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace core {

/// Coarse classification that callers may test without knowing the message.
enum class ErrorKind {
  None,
  Canceled,          ///< the caller's context was cancelled
  DeadlineExceeded,  ///< the caller's context deadline passed
  Timeout,           ///< an operation's own time-out (network and the like)
  NotFound,
  PermissionDenied,
  AlreadyExists,
};

class Error {
 public:
  /// An error with only a message.
  explicit Error(std::string message, ErrorKind kind = ErrorKind::None);

  /// The "%w" form: message is `before` + cause's message + `after`; the cause
  /// stays reachable through Cause(), Is() and As().
  static Error Wrap(std::string_view before, const Error& cause, std::string_view after = {},
                    ErrorKind kind = ErrorKind::None);

  /// Attaches typed detail (for example a service error record) to a new error.
  template <class T>
  static Error WithDetail(std::string message, T detail, ErrorKind kind = ErrorKind::None) {
    Error e(std::move(message), kind);
    e.node_->detail = std::move(detail);
    return e;
  }

  /// Wrap() that also attaches typed detail to the new, outer error.
  template <class T>
  static Error WrapWithDetail(std::string_view before, const Error& cause, T detail,
                              ErrorKind kind = ErrorKind::None) {
    Error e = Wrap(before, cause, {}, kind);
    e.node_->detail = std::move(detail);
    return e;
  }

  const std::string& Message() const { return node_->message; }
  ErrorKind Kind() const { return node_->kind; }
  /// The wrapped cause, or nullptr.
  const Error* Cause() const { return node_->cause.get(); }

  /// True when this error or any error it wraps is `target` itself (same node).
  bool Is(const Error& target) const;
  /// True when this error or any error it wraps has `kind`.
  bool HasKind(ErrorKind kind) const;

  /// The first detail of type T on the chain, or nullptr.
  template <class T>
  const T* As() const {
    for (const Error* e = this; e != nullptr; e = e->Cause()) {
      if (const T* d = std::any_cast<T>(&e->node_->detail)) return d;
    }
    return nullptr;
  }

 private:
  struct Node {
    std::string message;
    ErrorKind kind = ErrorKind::None;
    std::shared_ptr<const Error> cause;
    std::any detail;
  };
  std::shared_ptr<Node> node_;
};

template <class T>
using Result = std::expected<T, Error>;

/// Result of an operation that yields nothing on success.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(Error e) {
  return std::unexpected<Error>(std::move(e));
}
inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected<Error>(Error(std::move(message)));
}

/// Shared sentinel errors, compared by identity with Error::Is.
const Error& ErrCanceled();          ///< "context canceled"
const Error& ErrDeadlineExceeded();  ///< "context deadline exceeded"

}  // namespace core
