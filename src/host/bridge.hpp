// The loopback bridge between the page and the bound object.
//
// An HTTP server on 127.0.0.1 (a port the system picks) that serves the page
// files and /bridge.js to anyone who names it as its Host, and answers
// POST /api/<Name> (a JSON array of arguments) and the page's presence
// stream only for requests that pass the checks of request_check.hpp. Each
// connection is served on a thread of its own, held to the deadlines and
// caps of connection_table.hpp, so idle or slow connections can neither
// keep the page's calls or its presence stream waiting nor outlive Stop.
// Calls run many at once; beyond `threads` they wait for one to end.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/error.hpp"
#include "host/connection_table.hpp"
#include "host/host.hpp"
#include "host/page_files.hpp"
#include "host/page_presence.hpp"

namespace host {

/// Largest request body the bridge reads.
inline constexpr size_t kMaxBodyBytes = 1024 * 1024;

/// The answer to a second page while the first is connected.
inline constexpr const char* kSecondPageText =
    "配置向导已经在另一个窗口里打开了，请回到那个窗口继续；这个窗口可以关掉。";

class Bridge {
 public:
  struct Options {
    Operations operations;
    std::span<const PageFile> files;
    /// Calls running at once; later ones wait. The presence stream and the
    /// page files never wait for calls.
    int threads = 32;
    /// Deadlines and caps of connections.
    ConnectionTable::Limits limits;
    /// How often the presence stream sends a byte, which is also how soon a
    /// closed page is noticed.
    std::chrono::milliseconds heartbeat{500};
    /// How long a new page waits for the connected one to go (a reload)
    /// before it is refused as a second page.
    std::chrono::milliseconds reloadWait{2000};
    /// Called once, on a bridge thread, when the page first connects.
    std::function<void()> onFirstVisit;
  };

  /// Listens and serves on its own threads until Stop. Fails when no port
  /// can be bound or the system has no random source for the token.
  static core::Result<std::unique_ptr<Bridge>> Start(Options options);

  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  int Port() const;
  /// The page's address with the token as its fragment:
  /// "http://127.0.0.1:PORT/#TOKEN".
  std::string URL() const;
  const PagePresence& Presence() const;

  /// Ends the presence streams, stops listening, shuts every connection
  /// (stalled ones too) and waits for running calls. Idempotent.
  void Stop();

  struct Impl;

 private:
  explicit Bridge(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
