// Context: a deadline on the steady clock plus a cancellation flag.
//
// Contexts form a chain: a derived context is done when its own deadline
// passes, when it is cancelled, or when its parent is done. Copies share state.
// All members are safe to call from several threads at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/error.hpp"

namespace core {

class Context {
 public:
  using Clock = std::chrono::steady_clock;

  /// A context that is never done (no deadline, no cancellation).
  static Context Background();

  /// A child that is also done at now + timeout.
  Context WithTimeout(Clock::duration timeout) const;
  /// A child that is also done at `deadline` (the earlier of it and the parent's).
  Context WithDeadline(Clock::time_point deadline) const;
  /// A child with its own cancellation; call Cancel() on the child to cancel it.
  Context WithCancel() const;

  /// Cancels this context and every context derived from it. Idempotent.
  void Cancel() const;

  /// True once cancelled, expired, or the parent is done.
  bool Done() const;
  /// ErrCanceled() or ErrDeadlineExceeded() once done; nullopt before.
  std::optional<Error> Err() const;
  /// The earliest deadline on the chain, if any.
  std::optional<Clock::time_point> Deadline() const;
  /// Time left until the deadline (never negative); nullopt without deadline.
  std::optional<Clock::duration> Remaining() const;

  /// Blocks until the context is done or `timeout` has passed.
  /// Returns true when the context is done.
  bool WaitFor(Clock::duration timeout) const;
  /// Blocks until the context is done. Never returns for Background().
  void Wait() const;

  /// Registers `fn` to run once when the context becomes done by
  /// cancellation (its own or an ancestor's). Runs at once if already cancelled.
  /// Deadline expiry does not trigger it; use WaitFor for that.
  void OnCancel(std::function<void()> fn) const;

 private:
  struct State;
  explicit Context(std::shared_ptr<State> s) : state_(std::move(s)) {}
  /// A child of this context with the given deadline, canceled already
  /// when this one is.
  Context child(std::optional<Clock::time_point> deadline) const;
  std::shared_ptr<State> state_;
};

}  // namespace core
