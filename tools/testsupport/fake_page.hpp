// A stand-in for the wizard page in the window host's tests: it calls the
// bridge's operations as bridge.js does, and holds the presence stream open
// until told to leave (as a closed window would).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace testsupport {

/// The parts of "http://127.0.0.1:PORT/#TOKEN".
struct PageAddress {
  int port = 0;
  std::string token;

  static PageAddress Parse(const std::string& url) {
    PageAddress a;
    const std::string prefix = "http://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0) return a;
    size_t slash = url.find("/#", prefix.size());
    if (slash == std::string::npos) return a;
    a.port = std::stoi(url.substr(prefix.size(), slash - prefix.size()));
    a.token = url.substr(slash + 2);
    return a;
  }
};

class FakePage {
 public:
  explicit FakePage(PageAddress address) : address_(std::move(address)) {}
  ~FakePage() { Leave(); }

  /// A client of the bridge with the headers a page's fetch sends.
  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", address_.port);
    c.set_read_timeout(std::chrono::seconds(30));
    return c;
  }
  httplib::Headers Headers() const {
    return {{"X-Quelto-Token", address_.token},
            {"Origin", "http://127.0.0.1:" + std::to_string(address_.port)}};
  }

  /// POST /api/<name> with `args`.
  httplib::Result Call(const std::string& name, const nlohmann::json& args) const {
    return Client().Post(("/api/" + name).c_str(), Headers(), args.dump(), "application/json");
  }

  /// Opens the presence stream on a thread of its own.
  void Arrive() {
    Leave();
    auto leaving = std::make_shared<std::atomic<bool>>(false);
    leaving_ = leaving;
    auto bytes = bytes_;
    PageAddress a = address_;
    httplib::Headers headers = Headers();
    stream_ = std::thread([a, headers, leaving, bytes] {
      httplib::Client c("127.0.0.1", a.port);
      c.set_read_timeout(std::chrono::seconds(30));
      httplib::Request req;
      req.method = "POST";
      req.path = "/presence";
      req.headers = headers;
      req.content_receiver = [leaving, bytes](const char*, size_t n, uint64_t, uint64_t) {
        *bytes += n;
        return !*leaving;
      };
      c.send(req);
    });
  }

  /// Closes the presence stream (the window closes) and waits until it is
  /// closed.
  void Leave() {
    if (leaving_) *leaving_ = true;
    if (stream_.joinable()) stream_.join();
    leaving_.reset();
  }

  /// Heartbeat bytes received so far.
  size_t HeartbeatBytes() const { return *bytes_; }

 private:
  PageAddress address_;
  std::thread stream_;
  std::shared_ptr<std::atomic<bool>> leaving_;
  std::shared_ptr<std::atomic<size_t>> bytes_ = std::make_shared<std::atomic<size_t>>(0);
};

}  // namespace testsupport
