#include "host/bridge.hpp"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <semaphore>
#include <thread>

#include "host/bridge_script.hpp"
#include "host/content_type.hpp"
#include "host/request_check.hpp"
#include "platform/listen_socket.hpp"
#include "platform/random.hpp"

namespace host {

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kTooLarge = "请求内容超过 1 MiB";

// Two digits per byte, so the 32 random bytes of the token become 64 characters.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::string dumpJson(const nlohmann::json& j) {
  // With the replace handler, invalid UTF-8 in an operation's text turns into U+FFFD; the default
  // handler would throw while the answer is being written.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answerError(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(dumpJson(nlohmann::json{{"error", text}}), kJsonType);
}

// A header as the checks see it: absent, or its one value. A repeated header
// reads as a value that never matches, so it cannot smuggle a second Host,
// Origin or token past the checks.
std::optional<std::string> oneHeader(const httplib::Request& req, const char* name) {
  size_t n = req.get_header_value_count(name);
  if (n == 0) return std::nullopt;
  if (n > 1) return std::string("\n");
  return req.get_header_value(name);
}

// Paths named here need the token and go on to a handler. A new route must be added here too,
// because screen treats any other path as a page file and answers it itself.
bool isCallPath(const std::string& path) {
  return path.rfind("/api/", 0) == 0 || path == "/presence";
}

// A connection's requests run on its thread: the handlers find the
// connection here.
thread_local std::uint64_t currentConnection = 0;
// Set by a handler that left part of the request unread: the connection
// closes after the answer.
thread_local bool closeAfterAnswer = false;

ConnectionTable::Clock::time_point now() {
  return ConnectionTable::Clock::now();
}

// One thread per connection, so that no connection waits for another;
// shutdown waits until every one has ended.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mu_);
      ++running_;
    }
    std::thread([this, fn = std::move(fn)]() mutable {
      fn();
      fn = nullptr;
      std::lock_guard lock(mu_);
      --running_;
      ended_.notify_all();
    }).detach();
  }
  void shutdown() override {
    std::unique_lock lock(mu_);
    ended_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable ended_;
  int running_ = 0;
};

// cpp-httplib's server with each connection entered in the table, which
// holds its phases to their deadlines and can shut it at any time.
class TrackedServer : public httplib::Server {
 public:
  explicit TrackedServer(ConnectionTable& table) : table_(table) {}

 private:
  static constexpr size_t kRequestsPerConnection = 100;
  static constexpr time_t kIdleSeconds = 5;
  static constexpr time_t kReadSeconds = 5;
  static constexpr time_t kWriteSeconds = 5;

  bool process_and_close_socket(socket_t sock) override {
    std::string ip;
    int port = 0;
    httplib::detail::get_remote_ip_and_port(sock, ip, port);
    bool ret = false;
    if (auto id = table_.Admit(static_cast<ConnectionTable::Socket>(sock), ip)) {
      currentConnection = *id;
      ret = httplib::detail::process_server_socket(
          svr_sock_, sock, kRequestsPerConnection, kIdleSeconds, kReadSeconds, 0, kWriteSeconds, 0,
          [this, id = *id](httplib::Stream& strm, bool closeConnection, bool& connectionClosed) {
            table_.Enter(id, ConnectionTable::Phase::Head, now());
            closeAfterAnswer = false;
            bool served = process_request(
                strm, closeConnection, connectionClosed,
                [this, id](httplib::Request&) { table_.Enter(id, ConnectionTable::Phase::Body, now()); });
            if (closeAfterAnswer) connectionClosed = true;
            table_.Enter(id, ConnectionTable::Phase::Idle, now());
            return served;
          });
      currentConnection = 0;
      table_.Leave(*id);
    }
    httplib::detail::shutdown_socket(sock);
    httplib::detail::close_socket(sock);
    return ret;
  }

  ConnectionTable& table_;
};

// Everything is denied by default and then opened for the bridge's own origin. The origin contains
// the port, so this can be built only after binding.
std::string securityPolicy(int port) {
  std::string self = BridgeOrigin(port);
  return "default-src 'none'; script-src " + self + "; style-src " + self + "; img-src " + self +
         " data:; font-src " + self + "; connect-src " + self +
         "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

}  // namespace

struct Bridge::Impl {
  explicit Impl(Options o)
      : options(std::move(o)),
        table(
            options.limits,
            [](ConnectionTable::Socket sock) {
              httplib::detail::shutdown_socket(static_cast<socket_t>(sock));
            },
            [](ConnectionTable::Socket sock) {
              return httplib::detail::select_read(static_cast<socket_t>(sock), 0, 0) > 0;
            }),
        server(table),
        calls(options.threads) {}

  Options options;
  std::string script;
  std::string token;
  int port = -1;
  ConnectionTable table;
  TrackedServer server;
  std::counting_semaphore<> calls;
  std::thread listener;
  std::thread watchdog;
  // Set once the listening loop has returned, so that Stop does not wait forever for a server that
  // ended before it was seen running.
  std::atomic<bool> listenEnded{false};
  PagePresence presence;
  std::mutex mu;
  std::condition_variable stopping;
  // Guarded by mu; set once and never cleared.
  bool stopped = false;

  const PageFile* findFile(const std::string& path) const {
    // Looks the path up in the list and never on disk: "/assets/app.js" is compared as
    // "assets/app.js", and a path with ".." simply matches no entry.
    std::string_view rel = path == "/" ? std::string_view("index.html") : std::string_view(path).substr(1);
    for (const PageFile& f : options.files) {
      if (f.path == rel) return &f;
    }
    return nullptr;
  }

  // Every request passes here first, before its body is read.
  httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res) {
    RequestFacts facts{req.method,
                       oneHeader(req, "Host"),
                       oneHeader(req, "Origin"),
                       oneHeader(req, kTokenHeader),
                       oneHeader(req, "Sec-Fetch-Site"),
                       oneHeader(req, "Sec-Fetch-Mode"),
                       oneHeader(req, "Sec-Fetch-Dest")};
    if (isCallPath(req.path)) {
      if (MayCall(facts, port, token)) {
        table.Prove(currentConnection);
        return httplib::Server::HandlerResponse::Unhandled;
      }
      res.status = 403;
      return httplib::Server::HandlerResponse::Handled;
    }
    table.Enter(currentConnection, ConnectionTable::Phase::Serving, now());
    if (!MayReadFile(facts, port)) {
      res.status = 403;
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.path == "/bridge.js") {
      res.set_content(script, ContentTypeFor("bridge.js"));
    } else if (const PageFile* f = findFile(req.path)) {
      res.set_content(std::string(f->data), ContentTypeFor(f->path));
    } else {
      res.status = 404;
    }
    if (req.method == "HEAD") res.body.clear();
    return httplib::Server::HandlerResponse::Handled;
  }

  // A call's body, read up to the limit whatever its framing: with a length,
  // in chunks, or until the connection ends. Refused, the answer is set and
  // the connection is closed, since the rest of the body was not read.
  static std::optional<std::string> readBody(const httplib::ContentReader& reader, httplib::Response& res) {
    std::string body;
    bool tooLarge = false;
    bool read = reader([&](const char* data, size_t n) {
      if (n > kMaxBodyBytes - body.size()) {
        tooLarge = true;
        return false;
      }
      body.append(data, n);
      return true;
    });
    if (read) return body;
    closeAfterAnswer = true;
    if (tooLarge || res.status == 413) {
      answerError(res, 400, kTooLarge);
    } else {
      answerError(res, 400, "请求内容不完整");
    }
    return std::nullopt;
  }

  void call(const httplib::Request& req, const std::string& body, httplib::Response& res) {
    if (!presence.Admit(req.get_header_value(kPageHeader), options.reloadWait))
      return answerError(res, 409, kSecondPageText);
    const std::string name = req.matches[1];
    auto op = options.operations.find(name);
    if (op == options.operations.end()) return answerError(res, 404, "没有这个操作：" + name);
    nlohmann::json args = nlohmann::json::parse(body, nullptr, false);
    if (args.is_discarded() || !args.is_array()) return answerError(res, 400, "请求内容不是 JSON 数组");
    core::Result<nlohmann::json> result = core::Fail("操作没有结果");
    calls.acquire();
    try {
      result = op->second(args);
    } catch (const std::exception& e) {
      result = core::Fail(std::string("内部错误：") + e.what());
    }
    calls.release();
    if (!result) return answerError(res, 500, result.error().Message());
    res.set_content(dumpJson(nlohmann::json{{"result", std::move(*result)}}), kJsonType);
  }

  void presenceStream(const httplib::Request& req, httplib::Response& res) {
    table.Enter(currentConnection, ConnectionTable::Phase::Serving, now());
    if (!presence.Opened(req.get_header_value(kPageHeader), options.reloadWait))
      return answerError(res, 409, kSecondPageText);
    res.set_chunked_content_provider(
        "text/plain; charset=utf-8",
        [this](size_t, httplib::DataSink& sink) {
          std::unique_lock lock(mu);
          stopping.wait_for(lock, options.heartbeat, [this] { return stopped; });
          if (stopped) {
            sink.done();
            return true;
          }
          lock.unlock();
          return sink.write("\n", 1);
        },
        [this](bool) { presence.Closed(); });
  }
};

Bridge::Bridge(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Bridge::~Bridge() {
  Stop();
}

core::Result<std::unique_ptr<Bridge>> Bridge::Start(Options options) {
  auto random = platform::RandomBytes(32);
  if (!random) return core::Fail(random.error());
  std::vector<std::string> names;
  for (const auto& [name, op] : options.operations) names.push_back(name);
  auto impl = std::make_unique<Impl>(std::move(options));
  Impl* s = impl.get();
  s->token = hex(*random);
  s->script = BridgeScript(names);
  if (s->options.onFirstVisit) s->presence.OnFirstVisit(s->options.onFirstVisit);

  httplib::Server& server = s->server;
  server.new_task_queue = [] { return new ThreadPerConnection; };
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_pre_routing_handler(
      [s](const httplib::Request& req, httplib::Response& res) { return s->screen(req, res); });
  // Calls come through the reader, which keeps to the limit.
  server.Post(R"(/api/([^/]+))",
              [s](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                std::optional<std::string> body = Impl::readBody(reader, res);
                if (!body) return;
                s->table.Enter(currentConnection, ConnectionTable::Phase::Serving, now());
                s->call(req, *body, res);
              });
  server.Post("/presence",
              [s](const httplib::Request& req, httplib::Response& res) { s->presenceStream(req, res); });
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413) {
          answerError(res, 400, kTooLarge);
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      }));

  server.set_socket_options(
      [](socket_t sock) { platform::SetExclusiveListen(static_cast<std::uintptr_t>(sock)); });
  s->port = server.bind_to_any_port("127.0.0.1");
  if (s->port <= 0) return core::Fail("无法在本机 127.0.0.1 上监听端口");
  server.set_default_headers({
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
      {"Content-Security-Policy", securityPolicy(s->port)},
  });
  s->listener = std::thread([s] {
    s->server.listen_after_bind();
    s->listenEnded = true;
  });
  s->watchdog = std::thread([s] {
    std::unique_lock lock(s->mu);
    while (!s->stopping.wait_for(lock, std::chrono::milliseconds(50), [s] { return s->stopped; })) {
      s->table.ShutExpired(now());
    }
  });
  return std::unique_ptr<Bridge>(new Bridge(std::move(impl)));
}

int Bridge::Port() const {
  return impl_->port;
}

std::string Bridge::URL() const {
  // Browsers do not send the fragment to the server, so the token stays out of the page request.
  return BridgeOrigin(impl_->port) + "/#" + impl_->token;
}

const PagePresence& Bridge::Presence() const {
  return impl_->presence;
}

void Bridge::Stop() {
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopped) return;
    impl_->stopped = true;
  }
  impl_->stopping.notify_all();
  // stop() does nothing before the listening loop has begun.
  while (!impl_->server.is_running() && !impl_->listenEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->server.stop();
  impl_->table.ShutAll();
  if (impl_->listener.joinable()) impl_->listener.join();
  if (impl_->watchdog.joinable()) impl_->watchdog.join();
}

}  // namespace host
