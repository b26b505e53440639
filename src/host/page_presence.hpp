// Whether the page is still there, and which page it is.
//
// The page holds one long request open (bridge.js's presence stream); a
// reload opens another before or soon after the old one closes. The page
// counts as gone once no stream has been open for the grace time (5 s in the
// program): the window was closed or the browser ended.
//
// Each loaded page names itself with a random id of its own. While one page
// is connected, another one (a second tab on the same address) is refused;
// it is let in only once the first has had no stream open for a moment,
// which is what a reload looks like. Requests without an id (programs with
// the token) are not held to a page. Thread safe: the bridge's threads
// report, one thread waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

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

  /// Called once, on the bridge's thread, when the first stream opens.
  void OnFirstVisit(std::function<void()> f);

  /// A stream of page `page` opens. False, and nothing counted, when another
  /// page is connected and stays so for `reloadWait`.
  bool Opened(const std::string& page, Clock::duration reloadWait);
  void Closed();
  /// Whether page `page` may call: it is the connected page, or no other
  /// page is connected within `reloadWait` (it then becomes the page).
  bool Admit(const std::string& page, Clock::duration reloadWait);
  /// Streams open now.
  int Open() const;

  /// Blocks until the page is gone for `grace`, no page came within
  /// `firstVisit` (nullopt: wait for it for ever), or `ctx` is done.
  End Wait(const core::Context& ctx, Clock::duration grace, std::optional<Clock::duration> firstVisit) const;

 private:
  // With mu_ held: false when another page stays connected for `reloadWait`;
  // else `page` is now the page.
  bool claim(std::unique_lock<std::mutex>& lock, const std::string& page, Clock::duration reloadWait);

  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  int open_ = 0;
  bool visited_ = false;
  std::string owner_;
  Clock::time_point lastClosed_{};
  std::function<void()> onFirstVisit_;
};

}  // namespace host
