// Whether the page is still there.
//
// The page holds one long request open (bridge.js's presence stream); a
// reload or a new tab opens another before or soon after the old one closes.
// The page counts as gone once no stream has been open for the grace time
// (5 s in the program): the window was closed or the browser ended. Thread
// safe: the bridge's threads report, one thread waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "core/context.hpp"

namespace host {

class PagePresence {
 public:
  using Clock = std::chrono::steady_clock;

  enum class End {
    PageGone,   ///< a page came and has been gone for the grace time
    NeverCame,  ///< no page came within the time allowed for the first one
    Stopped,    ///< the context was done
  };

  void Opened();
  void Closed();
  /// Streams open now.
  int Open() const;

  /// Blocks until the page is gone for `grace`, no page came within
  /// `firstVisit` (nullopt: wait for it for ever), or `ctx` is done.
  End Wait(const core::Context& ctx, Clock::duration grace, std::optional<Clock::duration> firstVisit) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  int open_ = 0;
  bool visited_ = false;
  Clock::time_point lastClosed_{};
};

}  // namespace host
