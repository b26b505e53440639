// The relay's server: an accept loop and one thread per connection, over
// cpp-httplib's portable socket layer. Requests are read and answered here
// rather than by httplib's server, because the tests need the request's
// headers in wire order and answers that misbehave on purpose.
#include "fake_relay/relay.hpp"

// httplib.h brings std::regex, whose code g++ 12 wrongly reports as possibly
// uninitialised in optimised sanitizer builds.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <httplib.h>

#include <atomic>
#include <list>
#include <map>
#include <thread>

#include "core/text.hpp"

namespace fakerelay {

namespace {

using namespace std::chrono_literals;
using httplib::detail::close_socket;
using httplib::detail::read_socket;
using httplib::detail::select_read;
using httplib::detail::select_write;
using httplib::detail::send_socket;
using httplib::detail::shutdown_socket;

#ifdef MSG_NOSIGNAL
// Sending to a connection that the client has closed then returns an error instead of raising
// SIGPIPE, which would end the process.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

// Tested before each read, so a head can exceed it by up to one 4096-byte read.
constexpr std::size_t kMaxHead = 64 * 1024;
// The largest piece handed to one send; the stop flag is looked at between pieces.
constexpr std::size_t kChunk = 16 * 1024;

std::string trimOWS(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// Splits the request line at its first and last space and returns false when there are fewer than
// two. "GET /cn/v1/models?client_version=1 HTTP/1.1" gives the path "/cn/v1/models" and the query
// "client_version=1". Header names keep their spelling and order, and lines without a colon are
// skipped.
bool parseHead(std::string_view head, Request& req) {
  size_t eol = head.find("\r\n");
  std::string_view first = head.substr(0, eol);
  size_t sp1 = first.find(' ');
  size_t sp2 = first.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return false;
  req.method = std::string(first.substr(0, sp1));
  req.target = std::string(first.substr(sp1 + 1, sp2 - sp1 - 1));
  size_t q = req.target.find('?');
  req.path = req.target.substr(0, q);
  req.query = q == std::string::npos ? "" : req.target.substr(q + 1);
  size_t pos = eol == std::string_view::npos ? head.size() : eol + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string_view::npos) end = head.size();
    std::string_view line = head.substr(pos, end - pos);
    pos = end + 2;
    if (line.empty()) break;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    req.headers.emplace_back(std::string(line.substr(0, colon)), trimOWS(line.substr(colon + 1)));
  }
  return true;
}

// The length is a parameter because Truncate announces more than it sends and Oversize announces
// bytes that are not in the body. Each connection carries one request, hence "Connection: close".
std::string responseHead(const Answer& a, std::uint64_t length) {
  return core::Sprintf(
      "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %llu\r\nConnection: close\r\n\r\n", a.status,
      httplib::detail::status_message(a.status), a.contentType.c_str(),
      static_cast<unsigned long long>(length));
}

}  // namespace

Answer JSON(std::string body, int status) {
  Answer a;
  a.status = status;
  a.body = std::move(body);
  return a;
}

Answer HTML(std::string body, int status) {
  Answer a = JSON(std::move(body), status);
  a.contentType = "text/html; charset=utf-8";
  return a;
}

Answer Text(std::string body, int status) {
  Answer a = JSON(std::move(body), status);
  a.contentType = "text/plain; charset=utf-8";
  return a;
}

// The texts are inserted as they are, so they must already be valid inside a JSON string. An empty
// type is left out, giving {"error":{"code":"X","message":"bad"}}.
Answer ServiceError(int status, std::string_view code, std::string_view message, std::string_view type) {
  std::string body =
      "{\"error\":{\"code\":\"" + std::string(code) + "\",\"message\":\"" + std::string(message) + "\"";
  if (!type.empty()) body += ",\"type\":\"" + std::string(type) + "\"";
  body += "}}";
  return JSON(std::move(body), status);
}

// Returns a reference into the scenario, so that Set can replace one answer and leave the other
// two.
Answer& LineScenario::For(Endpoint e) {
  switch (e) {
    case Endpoint::Usage:
      return usage;
    case Endpoint::Models:
      return models;
    case Endpoint::Catalog:
      break;
  }
  return catalog;
}

// The starting state of both lines. Tests compare against these values, such as the single catalog
// slug, so changing one here changes what they must expect.
LineScenario WorkingLine() {
  LineScenario s;
  s.models = JSON(
      R"({"object":"list","data":[{"id":"gpt-5.1","object":"model"},{"id":"gpt-5.1-codex","object":"model"}]})");
  s.usage = JSON(
      R"({"mode":"key","isValid":true,"status":"active","planName":"标准","remaining":12.5,)"
      R"("unit":"USD","platform":"openai",)"
      R"("access_lines":[{"key":"global","name":"默认线路","base_url":"","token_markup":0,"per_request_markup":0},)"
      R"({"key":"cn","name":"国内专线","base_url":"","token_markup":0.05,"per_request_markup":0.05}],)"
      R"("client_support":{"restricted":false,"allowed_clients":[],"has_custom_allowed_clients":false,)"
      R"("blocked_clients":[],"claude_code_only":false,"claude_code_fallback":false}})");
  s.catalog = JSON(R"({"models":[{"slug":"gpt-5.1-codex","display_name":"GPT-5.1 Codex"}]})");
  return s;
}

// The first of several headers with the same name wins, and a missing header looks the same as an
// empty one.
std::string Request::Header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (core::EqualFoldASCII(n, name)) return v;
  }
  return "";
}

// State shared by the accept loop, the connection threads and the calling test. mu guards
// stopping, lines, files, requests and conns. listener and port need no lock in the accept thread,
// because Start writes them before that thread exists.
struct Relay::Impl {
  // Held by pointer in the list, so the address given to the thread stays the same while others
  // come and go.
  struct Conn {
    socket_t sock = INVALID_SOCKET;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  mutable std::mutex mu;
  std::condition_variable cv;  // wakes delays, drips and hangs when stopping
  bool stopping = false;
  std::map<std::string, LineScenario, std::less<>> lines;
  std::map<std::string, Answer, std::less<>> files;
  std::vector<Request> requests;
  socket_t listener = INVALID_SOCKET;
  int port = 0;
  std::thread acceptor;
  std::list<std::unique_ptr<Conn>> conns;

  // Takes mu itself, so it must not be called with mu held; the same goes for sleep and sendAll.
  bool isStopping() {
    std::lock_guard lock(mu);
    return stopping;
  }

  // Waits `d` (forever when negative); false when stopping cut it short.
  bool sleep(std::chrono::milliseconds d) {
    std::unique_lock lock(mu);
    if (d < 0ms) {
      cv.wait(lock, [&] { return stopping; });
      return false;
    }
    // wait_for returns the predicate's value: true means stopping, which is turned into false
    // here, and a full wait gives true.
    return !cv.wait_for(lock, d, [&] { return stopping; });
  }

  bool sendAll(socket_t s, std::string_view data) {
    while (!data.empty()) {
      if (isStopping()) return false;
      // Waits at most 50 ms at a time, so a client that does not read cannot keep the thread from
      // noticing a stop.
      if (select_write(s, 0, 50000) <= 0) continue;
      size_t n = std::min(data.size(), kChunk);
      ssize_t sent = send_socket(s, data.data(), n, kSendFlags);
      if (sent <= 0) return false;
      // A send may take less than it was offered; the remainder goes out in the next round.
      data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }

  bool readHead(socket_t s, std::string& head) {
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (isStopping() || head.size() > kMaxHead) return false;
      if (select_read(s, 0, 50000) <= 0) continue;
      char buf[4096];
      ssize_t n = read_socket(s, buf, sizeof buf, 0);
      if (n <= 0) return false;
      head.append(buf, static_cast<size_t>(n));
    }
    // Keeps the line end of the last header and drops the blank line with whatever followed it, so
    // a request body is not looked at.
    head.resize(head.find("\r\n\r\n") + 2);
    return true;
  }

  // The answer for a request; 404 for anything the service does not serve.
  Answer route(const Request& req) {
    // The answer is copied out under the lock, so a test may replace it while a slow delivery is
    // still running.
    std::lock_guard lock(mu);
    // Files are looked up first, by the path without its query, and need no key.
    if (auto it = files.find(req.path); it != files.end()) return it->second;
    for (auto& [name, scenario] : lines) {
      std::string prefix = "/" + name + "/v1/";
      if (!req.path.starts_with(prefix)) continue;
      std::string_view rest = std::string_view(req.path).substr(prefix.size());
      // Comes before the endpoint is looked at, so a wrong key gets 401 even on an unknown path of
      // the line.
      if (!scenario.requiredKey.empty() && req.Header("Authorization") != "Bearer " + scenario.requiredKey) {
        return ServiceError(401, "INVALID_API_KEY", "无效的令牌");
      }
      if (rest == "usage") return scenario.usage;
      if (rest == "models") {
        // One path has two answers: with client_version= in the query it is the catalog, otherwise
        // the model list.
        return req.query.find("client_version=") != std::string::npos ? scenario.catalog : scenario.models;
      }
      break;
    }
    return ServiceError(404, "NOT_FOUND", "no such endpoint");
  }

  // Writes the answer in the way its delivery asks for. Returning is what ends the connection, as
  // serve closes the socket afterwards; a stop during the delay therefore means closing without an
  // answer.
  void deliver(socket_t s, const Answer& a) {
    if (a.delay > 0ms && !sleep(a.delay)) return;
    switch (a.delivery) {
      case Delivery::Normal:
        sendAll(s, responseHead(a, a.body.size()) + a.body);
        return;
      case Delivery::Hang:
        // A negative time waits until the relay stops, so the client gets no byte and has to give
        // up by itself.
        sleep(-1ms);
        return;
      case Delivery::Reset:
        return;
      case Delivery::Truncate:
        // With a body of 100 bytes and truncateAt 40 the head promises 100, 40 are sent and the
        // connection closes. The min covers a truncateAt beyond the body's end.
        sendAll(s, responseHead(a, a.body.size()) + a.body.substr(0, std::min(a.truncateAt, a.body.size())));
        return;
      case Delivery::Oversize: {
        if (!sendAll(s, responseHead(a, a.oversizeBytes))) return;
        // One block is sent again and again, so a huge answer is not held in memory. 40000 bytes
        // go out as 16384, 16384 and 7232.
        const std::string filler(kChunk, 'x');
        for (std::uint64_t left = a.oversizeBytes; left > 0;) {
          size_t n = static_cast<size_t>(std::min<std::uint64_t>(left, filler.size()));
          if (!sendAll(s, std::string_view(filler).substr(0, n))) return;
          left -= n;
        }
        return;
      }
      case Delivery::Drip: {
        if (!sendAll(s, responseHead(a, a.body.size()))) return;
        // A step of 0 would not advance the loop, so at least one byte is sent each time. Ten
        // bytes in steps of 4 go out as 4, 4 and 2.
        size_t step = std::max<size_t>(a.dripBytes, 1);
        for (size_t at = 0; at < a.body.size(); at += step) {
          if (!sendAll(s, std::string_view(a.body).substr(at, step))) return;
          if (!sleep(a.dripInterval)) return;
        }
        return;
      }
    }
  }

  void serve(Conn* c) {
    std::string head;
    Request req;
    if (readHead(c->sock, head) && parseHead(head, req)) {
      Answer a = route(req);
      {
        // Recorded before delivery, so a client that has its answer finds the request in the
        // record, and hung or reset requests are there too. A head that cannot be read or parsed
        // leaves no entry.
        std::lock_guard lock(mu);
        requests.push_back(req);
      }
      deliver(c->sock, a);
    }
    shutdown_socket(c->sock);
    close_socket(c->sock);
    // Must come last: once it is set, reapLocked may join this thread and free the Conn.
    c->done = true;
  }

  // The caller holds mu. Joining under the lock cannot block on it, because a thread that has set
  // done takes mu no more.
  void reapLocked() {
    for (auto it = conns.begin(); it != conns.end();) {
      if ((*it)->done) {
        (*it)->thread.join();
        it = conns.erase(it);
      } else {
        ++it;
      }
    }
  }

  void acceptLoop() {
    while (!isStopping()) {
      if (select_read(listener, 0, 50000) <= 0) continue;
      socket_t s = accept(listener, nullptr, nullptr);
      if (s == INVALID_SOCKET) continue;
      std::lock_guard lock(mu);
      reapLocked();
      // A stop can arrive between accept and the lock. The new socket is in no list yet, so it has
      // to be closed here.
      if (stopping) {
        close_socket(s);
        break;
      }
      auto c = std::make_unique<Conn>();
      c->sock = s;
      Conn* raw = c.get();
      conns.push_back(std::move(c));
      // Started with mu still held, so that even a thread that finishes at once is not reaped
      // before its handle is stored.
      raw->thread = std::thread([this, raw] { serve(raw); });
    }
  }
};

Relay::Relay() : impl_(std::make_shared<Impl>()) {
  impl_->lines["default"] = WorkingLine();
  impl_->lines["cn"] = WorkingLine();
}

Relay::~Relay() {
  Stop();
}

// With port 0 the system picks a free port, and getsockname reads back which one. Binding to the
// loopback address keeps the relay unreachable from other machines.
core::Status Relay::Start(int port) {
  socket_t s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return core::Fail("fake relay: socket() failed");
  int yes = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<unsigned short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, 64) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close_socket(s);
    return core::Fail(core::Sprintf("fake relay: cannot listen on 127.0.0.1:%d", port));
  }
  // Stored before the thread starts, since acceptLoop reads it without a lock.
  impl_->listener = s;
  impl_->port = ntohs(addr.sin_port);
  Impl* impl = impl_.get();
  impl_->acceptor = std::thread([impl] { impl->acceptLoop(); });
  return {};
}

// Sets the flag, wakes the sleepers, ends the accept loop and then joins the connections. A second
// call returns at once. The flag is not reset, so a stopped relay cannot serve again.
void Relay::Stop() {
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopping) return;
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  // Closed after the accept thread has ended, so that thread does not use a closed socket.
  if (impl_->listener != INVALID_SOCKET) close_socket(impl_->listener);
  // The list is moved out and joined without the lock, because the connection threads need mu to
  // finish. With the acceptor gone, no new connection can be added.
  std::list<std::unique_ptr<Impl::Conn>> conns;
  {
    std::lock_guard lock(impl_->mu);
    conns.swap(impl_->conns);
  }
  for (auto& c : conns) {
    if (!c->done) shutdown_socket(c->sock);
    c->thread.join();
  }
}

int Relay::Port() const {
  return impl_->port;
}

std::string Relay::BaseURL(std::string_view line) const {
  return core::Sprintf("http://127.0.0.1:%d/%.*s/v1", impl_->port, static_cast<int>(line.size()),
                       line.data());
}

void Relay::SetLine(std::string_view line, LineScenario scenario) {
  std::lock_guard lock(impl_->mu);
  impl_->lines[std::string(line)] = std::move(scenario);
}

// A line name not seen before is created, with default answers for the other endpoints.
void Relay::Set(std::string_view line, Endpoint endpoint, Answer answer) {
  std::lock_guard lock(impl_->mu);
  impl_->lines[std::string(line)].For(endpoint) = std::move(answer);
}

// The path is compared with the request's path as it stands, so it needs its leading slash and no
// query.
void Relay::Serve(std::string path, Answer answer) {
  std::lock_guard lock(impl_->mu);
  impl_->files[std::move(path)] = std::move(answer);
}

// Returns a copy, which does not change while further requests arrive.
std::vector<Request> Relay::Requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests;
}

void Relay::ClearRequests() {
  std::lock_guard lock(impl_->mu);
  impl_->requests.clear();
}

// Listens but does not accept, so that a client's connection attempt stalls. If the setup of the
// listening socket fails, the constructor returns early and port_ is not set.
StalledListener::StalledListener() {
  socket_t s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, 0) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close_socket(s);
    return;
  }
  sockets_.push_back(static_cast<std::intptr_t>(s));
  // Fill the accept queue; later connection attempts are then dropped.
  for (int i = 0; i < 2; ++i) {
    socket_t c = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (c == INVALID_SOCKET) continue;
    // Non-blocking, because connecting to a full queue would otherwise hold up the constructor.
    // The sockets stay open until the destructor, to keep their places in the queue.
    httplib::detail::set_nonblocking(c, true);
    connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    sockets_.push_back(static_cast<std::intptr_t>(c));
  }
  // Gives these connections time to reach the queue before a test uses the address.
  std::this_thread::sleep_for(50ms);
  port_ = ntohs(addr.sin_port);
}

StalledListener::~StalledListener() {
  for (std::intptr_t s : sockets_) close_socket(static_cast<socket_t>(s));
}

std::string StalledListener::URL() const {
  return core::Sprintf("http://127.0.0.1:%d", port_);
}

}  // namespace fakerelay
