/*
 * Counts the open streams under one mutex and lets a waiting thread decide from that count when
 * the page is gone. Opened and Closed change the state and wake the waiter, which rechecks
 * everything on each pass.
 */
#include "host/page_presence.hpp"

#include <algorithm>

namespace host {

void PagePresence::Opened() {
  std::lock_guard lock(mu_);
  ++open_;
  visited_ = true;
  changed_.notify_all();
}

void PagePresence::Closed() {
  std::lock_guard lock(mu_);
  if (open_ > 0) --open_;
  // The grace time runs from the moment the last stream closes; closing one of two leaves it
  // untouched.
  if (open_ == 0) lastClosed_ = Clock::now();
  changed_.notify_all();
}

int PagePresence::Open() const {
  std::lock_guard lock(mu_);
  return open_;
}

PagePresence::End PagePresence::Wait(const core::Context& ctx, Clock::duration grace,
                                     std::optional<Clock::duration> firstVisit) const {
  const Clock::time_point start = Clock::now();
  // The context is looked at between short waits; nothing signals it here.
  const Clock::duration tick = std::chrono::milliseconds(50);
  std::unique_lock lock(mu_);
  for (;;) {
    if (ctx.Done()) return End::Stopped;
    Clock::time_point now = Clock::now();
    if (!visited_) {
      if (firstVisit && now - start >= *firstVisit) return End::NeverCame;
    } else if (open_ == 0 && now - lastClosed_ >= grace) {
      return End::PageGone;
    }
    // Releases the mutex while sleeping, so Opened and Closed can get in.
    changed_.wait_for(lock, tick);
  }
}

}  // namespace host
