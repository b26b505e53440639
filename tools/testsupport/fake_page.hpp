// A stand-in for the wizard page in the window host's tests: it calls the
// bridge's operations as bridge.js does, and holds the presence stream open
// until told to leave (as a closed window would).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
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

/// The page address that a launch file (given by its file: URL) sends the
/// browser on to; empty when the file is missing or holds none.
inline std::string LaunchedPageURL(const std::string& fileUrl) {
  std::string path;
  const std::string prefix = "file://";
  if (fileUrl.rfind(prefix, 0) != 0) return {};
  std::string rest = fileUrl.substr(prefix.size());
  if (rest.size() > 2 && rest[0] == '/' && rest[2] == ':') rest.erase(0, 1);  // file:///C:/...
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size()) {
      path.push_back(static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string html = text.str();
  const std::string marker = "url=";
  size_t at = html.find(marker);
  if (at == std::string::npos) return {};
  at += marker.size();
  return html.substr(at, html.find('"', at) - at);
}

class FakePage {
 public:
  /// `page`: the page's own name, as bridge.js sends it; empty sends none.
  explicit FakePage(PageAddress address, std::string page = "")
      : address_(std::move(address)), page_(std::move(page)) {}
  ~FakePage() { Leave(); }

  /// A client of the bridge with the headers a page's fetch sends.
  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", address_.port);
    c.set_read_timeout(std::chrono::seconds(30));
    return c;
  }
  httplib::Headers Headers() const {
    httplib::Headers h{{"X-Quelto-Token", address_.token},
                       {"Origin", "http://127.0.0.1:" + std::to_string(address_.port)}};
    if (!page_.empty()) h.emplace("X-Quelto-Page", page_);
    return h;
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
    auto status = status_;
    *status = 0;
    PageAddress a = address_;
    httplib::Headers headers = Headers();
    stream_ = std::thread([a, headers, leaving, bytes, status] {
      httplib::Client c("127.0.0.1", a.port);
      c.set_read_timeout(std::chrono::seconds(30));
      httplib::Request req;
      req.method = "POST";
      req.path = "/presence";
      req.headers = headers;
      req.response_handler = [status](const httplib::Response& r) {
        *status = r.status;
        return true;
      };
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

  /// The presence stream's answer status once it has come (waits up to 5 s);
  /// 0 when none came.
  int StreamStatus() const {
    for (int i = 0; i < 500 && *status_ == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return *status_;
  }

 private:
  PageAddress address_;
  std::string page_;
  std::thread stream_;
  std::shared_ptr<std::atomic<bool>> leaving_;
  std::shared_ptr<std::atomic<size_t>> bytes_ = std::make_shared<std::atomic<size_t>>(0);
  std::shared_ptr<std::atomic<int>> status_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace testsupport
