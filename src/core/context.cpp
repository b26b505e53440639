/*
 * Keeps a tree of shared states in which cancellation is pushed from parent to children, while
 * deadlines are settled when a child is made and compared with the clock on demand. A child owns
 * its parent, but the parent holds the child weakly, so the two never keep each other alive. Each
 * state's mutex guards its flag, child list and callbacks; the deadline is set before the state is
 * shared and is read without the lock.
 */
#include "core/context.hpp"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace core {

struct Context::State {
  std::shared_ptr<State> parent;
  std::optional<Clock::time_point> deadline;  // earliest on the chain
  mutable std::mutex mu;
  std::condition_variable cv;
  bool canceled = false;
  std::vector<std::weak_ptr<State>> children;
  std::vector<std::function<void()>> onCancel;

  void cancel() {
    std::vector<std::weak_ptr<State>> kids;
    std::vector<std::function<void()>> fns;
    {
      // Both lists are taken out under the lock and used after its release, so a callback may call
      // Done() or OnCancel() on this context without locking the mutex twice.
      std::lock_guard lock(mu);
      if (canceled) return;
      canceled = true;
      kids.swap(children);
      fns.swap(onCancel);
    }
    cv.notify_all();
    for (auto& fn : fns) fn();
    for (auto& w : kids) {
      if (auto k = w.lock()) k->cancel();
    }
  }

  bool isCanceled() const {
    std::lock_guard lock(mu);
    return canceled;
  }
};

Context Context::Background() {
  return Context(std::make_shared<State>());
}

Context Context::child(std::optional<Clock::time_point> deadline) const {
  auto s = std::make_shared<State>();
  s->parent = state_;
  s->deadline = deadline;
  // The parent stays locked across the test and the insertion: a concurrent cancel() either finds
  // the child in the list or has set the flag already.
  std::lock_guard lock(state_->mu);
  if (state_->canceled) {
    s->canceled = true;
  } else {
    state_->children.push_back(s);
  }
  return Context(s);
}

Context Context::WithDeadline(Clock::time_point deadline) const {
  // With a parent deadline 5 s away, asking for 10 s still gives 5 s.
  return child(state_->deadline && *state_->deadline < deadline ? *state_->deadline : deadline);
}

Context Context::WithTimeout(Clock::duration timeout) const {
  return WithDeadline(Clock::now() + timeout);
}

Context Context::WithCancel() const {
  return child(state_->deadline);
}

void Context::Cancel() const {
  state_->cancel();
}

bool Context::Done() const {
  return Err().has_value();
}

std::optional<Error> Context::Err() const {
  // Cancellation propagates down eagerly, so only this node's flag matters.
  if (state_->isCanceled()) return ErrCanceled();
  // Tested second, so a context both cancelled and expired reports cancellation.
  if (state_->deadline && Clock::now() >= *state_->deadline) return ErrDeadlineExceeded();
  return std::nullopt;
}

std::optional<Context::Clock::time_point> Context::Deadline() const {
  return state_->deadline;
}

std::optional<Context::Clock::duration> Context::Remaining() const {
  if (!state_->deadline) return std::nullopt;
  auto left = *state_->deadline - Clock::now();
  return left < Clock::duration::zero() ? Clock::duration::zero() : left;
}

bool Context::WaitFor(Clock::duration timeout) const {
  auto until = Clock::now() + timeout;
  // Nothing notifies `cv` when a deadline passes, so the wait itself must end there.
  if (state_->deadline && *state_->deadline < until) until = *state_->deadline;
  std::unique_lock lock(state_->mu);
  state_->cv.wait_until(lock, until, [&] { return state_->canceled; });
  // Done() locks the same mutex through isCanceled(), so it must be free by then.
  lock.unlock();
  return Done();
}

void Context::Wait() const {
  while (!WaitFor(std::chrono::hours(24))) {
  }
}

void Context::OnCancel(std::function<void()> fn) const {
  {
    // Test and insertion share one lock; otherwise a cancel() between them would empty the list
    // first and `fn` would never run.
    std::lock_guard lock(state_->mu);
    if (!state_->canceled) {
      state_->onCancel.push_back(std::move(fn));
      return;
    }
  }
  fn();
}

}  // namespace core
