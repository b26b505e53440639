/*
 * Keeps one entry per admitted socket under a growing id and ends sockets through the shut_
 * callback; the entry itself stays until Leave erases it. Shutting runs through shutEntry, whether
 * the cause is a cap in Admit, a deadline in ShutExpired or ShutAll. Both callbacks run with mu_
 * held, and the mutex is not recursive, so neither may call back into the table.
 */
#include "host/connection_table.hpp"

#include <utility>

namespace host {

ConnectionTable::ConnectionTable(Limits limits, std::function<void(Socket)> shut,
                                 std::function<bool(Socket)> hasInput)
    : limits_(limits), shut_(std::move(shut)), hasInput_(std::move(hasInput)) {}

void ConnectionTable::shutEntry(Entry& e) {
  if (e.shut) return;
  e.shut = true;
  e.deadline.reset();
  shut_(e.socket);
}

bool ConnectionTable::pushOutOldest(const std::function<bool(const Entry&)>& matches) {
  // Two passes in ascending id order, so a younger idle connection goes before an older one still
  // reading. Serving fits neither pass.
  for (bool reading : {false, true}) {
    for (auto& [id, e] : entries_) {
      if (e.proven || e.shut || !matches(e)) continue;
      bool fits = reading ? (e.phase == Phase::Head || e.phase == Phase::Body)
                          : (e.phase == Phase::Idle && !(hasInput_ && hasInput_(e.socket)));
      if (!fits) continue;
      shutEntry(e);
      return true;
    }
  }
  return false;
}

std::optional<std::uint64_t> ConnectionTable::Admit(Socket socket, const std::string& peer) {
  std::lock_guard lock(mu_);
  if (closed_) return std::nullopt;
  int fromPeer = 0;
  int unproven = 0;
  for (const auto& [id, e] : entries_) {
    if (e.proven || e.shut) continue;
    ++unproven;
    if (e.peer == peer) ++fromPeer;
  }
  // Shut entries stay in the map but were not counted. With perPeer 3 and three unproven entries,
  // a fourth pushes one out and the count is three again. The newcomer is admitted even if nothing
  // could be pushed out.
  if (fromPeer >= limits_.perPeer) {
    pushOutOldest([&peer](const Entry& e) { return e.peer == peer; });
  } else if (unproven >= limits_.unproven) {
    pushOutOldest([](const Entry&) { return true; });
  }
  std::uint64_t id = next_++;
  Entry e;
  e.socket = socket;
  e.peer = peer;
  entries_.emplace(id, std::move(e));
  return id;
}

void ConnectionTable::Enter(std::uint64_t id, Phase phase, Clock::time_point now) {
  std::lock_guard lock(mu_);
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.shut) return;
  it->second.phase = phase;
  // Cleared first, so that moving on to Idle or Serving drops the deadline of the phase before.
  it->second.deadline.reset();
  if (phase == Phase::Head) it->second.deadline = now + limits_.head;
  if (phase == Phase::Body) it->second.deadline = now + limits_.body;
}

void ConnectionTable::Prove(std::uint64_t id) {
  std::lock_guard lock(mu_);
  auto it = entries_.find(id);
  if (it != entries_.end()) it->second.proven = true;
}

void ConnectionTable::Leave(std::uint64_t id) {
  std::lock_guard lock(mu_);
  entries_.erase(id);
}

int ConnectionTable::ShutExpired(Clock::time_point now) {
  std::lock_guard lock(mu_);
  int n = 0;
  for (auto& [id, e] : entries_) {
    if (e.deadline && now >= *e.deadline) {
      shutEntry(e);
      ++n;
    }
  }
  return n;
}

void ConnectionTable::ShutAll() {
  std::lock_guard lock(mu_);
  closed_ = true;
  for (auto& [id, e] : entries_) shutEntry(e);
}

int ConnectionTable::Size() const {
  std::lock_guard lock(mu_);
  return static_cast<int>(entries_.size());
}

}  // namespace host
