// The bridge's open connections, so that none can hold it up.
//
// Every connection is in one phase: idle between requests, reading a
// request's head, reading its body, or being served. Reading the head and
// the body each has a deadline: a connection that sends a byte now and then
// cannot stay in them for ever. Connections that never showed the token
// are few per peer: a new one beyond the cap pushes out the oldest one of
// its peer that is idle with nothing sent (else the oldest one still
// reading its request), so a flood of them cannot keep the page's own
// connections out; a connection whose request is waiting to be read is
// never pushed out. Stopping shuts every connection at once, stalled ones
// too. Pure logic over socket handles: the table asks `hasInput` whether
// bytes wait on a connection, and calls `shut` (both with its lock held, so
// the handle cannot have been closed and reused meanwhile) to end one; the
// connection's own thread then sees it closed, calls Leave and closes the
// handle. Thread safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace host {

class ConnectionTable {
 public:
  using Clock = std::chrono::steady_clock;
  using Socket = std::uintptr_t;

  enum class Phase { Idle, Head, Body, Serving };

  struct Limits {
    /// Connections without the token per peer address, and in all.
    int perPeer = 16;
    int unproven = 128;
    /// How long a request's head, and then its body, may take to arrive.
    Clock::duration head = std::chrono::seconds(3);
    Clock::duration body = std::chrono::seconds(15);
  };

  ConnectionTable(Limits limits, std::function<void(Socket)> shut, std::function<bool(Socket)> hasInput);

  /// A new connection from `peer`; nullopt once the table is closed (the
  /// caller closes it at once). When the cap is reached, pushes out a
  /// connection without the token of the same peer (or, for the cap of all,
  /// of any peer) as the header says.
  std::optional<std::uint64_t> Admit(Socket socket, const std::string& peer);
  /// The connection begins `phase`; Head and Body start their deadline.
  void Enter(std::uint64_t id, Phase phase, Clock::time_point now);
  /// A request on the connection carried the token: no cap applies to it.
  void Prove(std::uint64_t id);
  /// The connection is closed; its handle may be closed after this returns.
  void Leave(std::uint64_t id);

  /// Shuts the connections whose deadline has passed; how many.
  int ShutExpired(Clock::time_point now);
  /// Shuts every connection and admits no more.
  void ShutAll();

  /// Open connections (tests).
  int Size() const;

 private:
  struct Entry {
    Socket socket = 0;
    std::string peer;
    Phase phase = Phase::Idle;
    bool proven = false;
    bool shut = false;
    std::optional<Clock::time_point> deadline;
  };
  // With mu_ held: pushes out, among the unproven connections `matches`
  // accepts, the oldest idle one with nothing sent, else the oldest one
  // reading its request; false when there is none.
  bool pushOutOldest(const std::function<bool(const Entry&)>& matches);
  void shutEntry(Entry& e);

  Limits limits_;
  std::function<void(Socket)> shut_;
  std::function<bool(Socket)> hasInput_;
  mutable std::mutex mu_;
  std::map<std::uint64_t, Entry> entries_;  // by id, so oldest first
  std::uint64_t next_ = 1;
  bool closed_ = false;
};

}  // namespace host
