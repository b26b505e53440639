/*
 * Counts the open streams of one owning page, so that a waiting thread can tell when the count has
 * stayed at zero long enough. Opened and Admit settle the owner through claim, and Wait reads the
 * same state under mu_. Each Opened that returned true needs one Closed; a refused one counted
 * nothing and must have none.
 */
#include "host/page_presence.hpp"

#include <algorithm>
#include <utility>

namespace host {

void PagePresence::OnFirstVisit(std::function<void()> f) {
  std::lock_guard lock(mu_);
  onFirstVisit_ = std::move(f);
}

bool PagePresence::claim(std::unique_lock<std::mutex>& lock, const std::string& page,
                         Clock::duration reloadWait) {
  if (page.empty() || page == owner_) return true;
  // The wait releases mu_, which lets Closed run and bring open_ to 0. With no stream open,
  // another page takes over at once.
  if (open_ > 0 && !changed_.wait_for(lock, reloadWait, [this] { return open_ == 0; })) return false;
  owner_ = page;
  return true;
}

bool PagePresence::Opened(const std::string& page, Clock::duration reloadWait) {
  std::function<void()> first;
  {
    std::unique_lock lock(mu_);
    if (!claim(lock, page, reloadWait)) return false;
    ++open_;
    if (!visited_) first = std::move(onFirstVisit_);
    visited_ = true;
    changed_.notify_all();
  }
  // Called after mu_ is released, so the callback may use this object without deadlock.
  if (first) first();
  return true;
}

void PagePresence::Closed() {
  std::lock_guard lock(mu_);
  if (open_ > 0) --open_;
  if (open_ == 0) lastClosed_ = Clock::now();
  changed_.notify_all();
}

bool PagePresence::Admit(const std::string& page, Clock::duration reloadWait) {
  std::unique_lock lock(mu_);
  return claim(lock, page, reloadWait);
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
      // visited_ is set together with the first ++open_, so past this branch a zero open_ means
      // that Closed has already set lastClosed_.
      if (firstVisit && now - start >= *firstVisit) return End::NeverCame;
    } else if (open_ == 0 && now - lastClosed_ >= grace) {
      return End::PageGone;
    }
    changed_.wait_for(lock, tick);
  }
}

}  // namespace host
