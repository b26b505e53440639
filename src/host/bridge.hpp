// The loopback bridge between the page and the bound object.
//
// An HTTP server on 127.0.0.1 (a port the system picks) that serves the page
// files and /bridge.js to anyone who names it as its Host, and answers
// POST /api/<Name> (a JSON array of arguments) and the page's presence
// stream only for requests that pass the checks of request_check.hpp. Calls
// run on a pool of threads, many at once; later calls wait for a free thread.
#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string>

#include "core/error.hpp"
#include "host/host.hpp"
#include "host/page_files.hpp"
#include "host/page_presence.hpp"

namespace host {

/// Largest request body the bridge reads.
inline constexpr size_t kMaxBodyBytes = 1024 * 1024;

class Bridge {
 public:
  struct Options {
    Operations operations;
    std::span<const PageFile> files;
    /// Calls (and page connections) served at once.
    int threads = 32;
    /// How often the presence stream sends a byte, which is also how soon a
    /// closed page is noticed.
    std::chrono::milliseconds heartbeat{500};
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

  /// Ends the presence streams, stops listening and waits for running calls.
  /// Idempotent.
  void Stop();

  struct Impl;

 private:
  explicit Bridge(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
