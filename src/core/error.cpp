/*
 * Builds errors on shared nodes and answers questions about them by walking from the outermost
 * error down its causes.
 */
#include "core/error.hpp"

namespace core {

Error::Error(std::string message, ErrorKind kind) : node_(std::make_shared<Node>()) {
  node_->message = std::move(message);
  node_->kind = kind;
}

Error Error::Wrap(std::string_view before, const Error& cause, std::string_view after, ErrorKind kind) {
  std::string message;
  message.reserve(before.size() + cause.Message().size() + after.size());
  message.append(before).append(cause.Message()).append(after);
  Error e(std::move(message), kind);
  // Copying `cause` shares its node, so Is() still matches the original through the wrapper.
  e.node_->cause = std::make_shared<const Error>(cause);
  return e;
}

bool Error::Is(const Error& target) const {
  for (const Error* e = this; e != nullptr; e = e->Cause()) {
    // Compares node addresses, not text: two errors with equal messages stay distinct.
    if (e->node_ == target.node_) return true;
  }
  return false;
}

bool Error::HasKind(ErrorKind kind) const {
  for (const Error* e = this; e != nullptr; e = e->Cause()) {
    if (e->Kind() == kind) return true;
  }
  return false;
}

// The function-local static gives one node for the whole run, which identity comparison relies on.
const Error& ErrCanceled() {
  static const Error e("context canceled", ErrorKind::Canceled);
  return e;
}

const Error& ErrDeadlineExceeded() {
  static const Error e("context deadline exceeded", ErrorKind::DeadlineExceeded);
  return e;
}

}  // namespace core
