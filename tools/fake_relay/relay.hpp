// A loopback fake of the service, for tests and the demo.
//
// Relay listens on 127.0.0.1 (an ephemeral port unless told otherwise) and
// plays the service's API below two line prefixes, "/default/v1" and
// "/cn/v1": GET .../usage, GET .../models and GET .../models?client_version=…
// (the Codex catalog). What each line answers is an Answer per endpoint, which
// tests may change at any time; every request is recorded with its headers in
// the order they came over the wire.
//
// Answers are written straight to the socket, so an answer can also be late,
// never come, be cut short, be far larger than any client would keep, or drip
// slowly. Stop() (or the destructor) ends every connection, hung ones too.
// All members are safe to call from several threads at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"

namespace fakerelay {

/// How an answer is delivered.
enum class Delivery {
  Normal,    ///< status, headers and the whole body
  Hang,      ///< reads the request and never answers (until Stop)
  Truncate,  ///< announces body.size() bytes, sends `truncateAt` of them, closes
  Oversize,  ///< announces and streams `oversizeBytes` of filler, never held in memory
  Drip,      ///< announces body.size() bytes and sends `dripBytes` every `dripInterval`
  Reset,     ///< closes the connection without a word
};

/// What one endpoint of one line answers.
struct Answer {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  /// Waited before anything is written (cut short by Stop).
  std::chrono::milliseconds delay{0};
  Delivery delivery = Delivery::Normal;
  std::size_t truncateAt = 0;
  std::uint64_t oversizeBytes = 0;
  std::chrono::milliseconds dripInterval{100};
  std::size_t dripBytes = 1;
};

/// A plain answer with `status` and a JSON, HTML or text body.
Answer JSON(std::string body, int status = 200);
Answer HTML(std::string body, int status);
Answer Text(std::string body, int status);
/// The usual error body {"error":{"code":…,"message":…,"type":…}} with `status`.
Answer ServiceError(int status, std::string_view code, std::string_view message, std::string_view type = {});

/// A model list {"object":"list","data":[{"id":…,"object":"model"},…]}.
Answer Models(const std::vector<std::string>& ids);

/// The parts of a usage answer; absent parts are left out of the body.
struct UsageSpec {
  struct AccessLine {
    std::string key;  ///< "global" or "cn"
    std::string name;
    double tokenMarkup = 0;
    double perRequestMarkup = 0;
  };
  struct ClientSupport {
    std::vector<std::string> allowedClients;
    bool hasCustomAllowedClients = false;
    std::vector<std::string> blockedClients;
    bool claudeCodeOnly = false;
  };
  std::optional<double> remaining;
  std::string planName;
  std::string platform;
  std::optional<std::vector<AccessLine>> accessLines;
  std::optional<ClientSupport> clientSupport;
};
/// The usage answer of `spec` with status 200.
Answer Usage(const UsageSpec& spec);

/// The endpoints of one line.
enum class Endpoint { Usage, Models, Catalog };

/// What one line answers.
struct LineScenario {
  Answer usage;
  Answer models;
  Answer catalog;
  /// When set, a request whose Authorization is not "Bearer <key>" gets 401
  /// INVALID_API_KEY instead of the endpoint's answer.
  std::string requiredKey;

  Answer& For(Endpoint e);
};

/// A line that works: an OpenAI-style group with two models, a usage answer
/// with remaining 12.5 and both access lines, and a small Codex catalog.
LineScenario WorkingLine();

/// One request as the relay saw it.
struct Request {
  std::string method;
  std::string target;  ///< as on the request line
  std::string path;    ///< target without the query
  std::string query;   ///< after "?", undecoded; empty without one
  /// Header lines in wire order, names as sent.
  std::vector<std::pair<std::string, std::string>> headers;

  /// The value of the first header called `name` (any case); empty without one.
  std::string Header(std::string_view name) const;
};

class Relay {
 public:
  /// Both lines start as WorkingLine().
  Relay();
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  /// Listens on 127.0.0.1:`port` (0: a free one) and serves in the background.
  core::Status Start(int port = 0);
  /// Ends every connection and the listener; waits for the serving threads.
  /// Idempotent.
  void Stop();

  int Port() const;
  /// "http://127.0.0.1:PORT/<line>/v1" for the line "default" or "cn".
  std::string BaseURL(std::string_view line) const;

  /// Replaces a line's scenario, or one endpoint's answer.
  void SetLine(std::string_view line, LineScenario scenario);
  void Set(std::string_view line, Endpoint endpoint, Answer answer);

  /// Answers GET `path` (exact, without query) with `answer`, whatever the
  /// lines say: a PAC file, an update document and the like.
  void Serve(std::string path, Answer answer);

  /// The requests seen so far, oldest first.
  std::vector<Request> Requests() const;
  void ClearRequests();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

/// A loopback port that takes no connections: its listener's queue is full
/// and it never accepts, so a client's connect waits until its own time-out.
class StalledListener {
 public:
  StalledListener();
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  /// 0 when the listener could not be set up.
  int Port() const { return port_; }
  std::string URL() const;

 private:
  std::vector<std::intptr_t> sockets_;
  int port_ = 0;
};

}  // namespace fakerelay
