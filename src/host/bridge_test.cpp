/*
 * Runs real bridges on loopback ports and checks their answers, refusals and timing over HTTP and
 * bare TCP. A test takes operations from testObject or builds its own, passes them through options
 * or start, and reaches the bridge with the port and token parsed from its URL. FakePage plays the
 * page, httplib::Client sends requests with chosen headers, and RawConnection sends incomplete
 * ones. Operations run on bridge threads and may hold references to a test's locals, so those
 * locals must be declared before the bridge: it is then destroyed first.
 */
#include "host/bridge.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <semaphore>
#include <sstream>
#include <thread>

#include "host/request_check.hpp"
#include "testsupport/fake_page.hpp"

namespace host {
namespace {

using testsupport::FakePage;
using testsupport::PageAddress;

// ServesPageFilesWithTypesAndSafetyHeaders refers to these entries by index, so a new file belongs
// at the end. The bridge gets them as a span, which owns nothing; static storage keeps them valid
// for as long as a bridge runs.
constexpr PageFile kFiles[] = {
    {"index.html", "<!DOCTYPE html><title>t</title>"},
    {"assets/app.js", "console.log(1);"},
    {"assets/style.css", "body{}"},
};

// Owns the bridge next to the address parsed from its URL. A FakePage declared after it is
// destroyed before the bridge.
struct Started {
  std::unique_ptr<Bridge> bridge;
  PageAddress address;
};

Bridge::Options options(Operations ops, std::span<const PageFile> files = kFiles) {
  Bridge::Options o;
  o.operations = std::move(ops);
  o.files = files;
  // Ten times faster than the default 500 ms, so a closed page is noticed soon and the polling
  // loops below end quickly.
  o.heartbeat = std::chrono::milliseconds(50);
  return o;
}

Started start(Operations ops, std::span<const PageFile> files = kFiles) {
  auto b = Bridge::Start(options(std::move(ops), files));
  EXPECT_TRUE(b.has_value());
  Started s{std::move(*b), {}};
  // Read through s.bridge, because b gave up its pointer on the line above.
  s.address = PageAddress::Parse(s.bridge->URL());
  return s;
}

#ifdef MSG_NOSIGNAL
constexpr int kNoSignal = MSG_NOSIGNAL;  // a closed connection is an error, not a signal
#else
// Without the flag, send gets no special options.
constexpr int kNoSignal = 0;
#endif

// A plain TCP connection to the bridge, as any local program can open one.
class RawConnection {
 public:
  // Connects with TCP_NODELAY on, so single bytes leave at once instead of being gathered, and
  // with timeouts of 2 s to connect and 5 s to read or write. A failure leaves INVALID_SOCKET,
  // which Open reports.
  explicit RawConnection(int port) {
    httplib::Error error = httplib::Error::Success;
    sock_ = httplib::detail::create_client_socket("127.0.0.1", "", port, AF_INET, true, nullptr, 2, 0, 5, 0,
                                                  5, 0, "", error);
  }
  ~RawConnection() {
    if (sock_ != INVALID_SOCKET) httplib::detail::close_socket(sock_);
  }
  // A copy would close the same socket a second time.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Open() const { return sock_ != INVALID_SOCKET; }
  // True when the system took the whole piece, which does not mean the bridge has read it. A send
  // just after the other end closed can still succeed, so callers also ask ClosedByBridge.
  bool Send(std::string_view bytes) {
    return send(sock_, bytes.data(), static_cast<int>(bytes.size()), kNoSignal) ==
           static_cast<int>(bytes.size());
  }
  /// Whether the bridge has closed the connection (waiting up to `wait`).
  bool ClosedByBridge(std::chrono::milliseconds wait) {
    // select_read takes seconds and microseconds: 100 ms becomes 0 s and 100000 µs, 1500 ms
    // becomes 1 s and 500000 µs. A wait of 0 just polls.
    auto ms = wait.count();
    // Zero means nothing arrived in time and a negative value means select failed; neither is
    // taken as a closed connection.
    if (httplib::detail::select_read(sock_, static_cast<time_t>(ms / 1000),
                                     static_cast<time_t>(ms % 1000 * 1000)) <= 0)
      return false;
    char byte = 0;
    // A closed connection also becomes readable: recv then gives 0 for an orderly end or a
    // negative value for a reset. A real byte means it is still open, and that byte is consumed
    // here.
    return recv(sock_, &byte, 1, 0) <= 0;
  }

 private:
  socket_t sock_ = INVALID_SOCKET;
};

// With `calls` given, Echo counts its runs there, which lets a test prove that a refused request
// never reached the operation. The counter is atomic because calls run on several threads, and it
// must outlive the bridge.
Operations testObject(std::atomic<int>* calls = nullptr) {
  Operations ops;
  ops["Echo"] = [calls](const nlohmann::json& args) -> core::Result<nlohmann::json> {
    if (calls) ++*calls;
    return args;
  };
  // Needs a string as its first argument: at(0) throws on an empty array.
  ops["Fail"] = [](const nlohmann::json& args) -> core::Result<nlohmann::json> {
    return core::Fail("复制失败：" + args.at(0).get<std::string>());
  };
  // The nullptr converts to a JSON null, a successful result rather than an error.
  ops["Nothing"] = [](const nlohmann::json&) -> core::Result<nlohmann::json> { return nullptr; };
  return ops;
}

// Both bridges stay up together, so their ports must differ as well as their tokens. 128 bits are
// 16 bytes, or 32 hex digits.
TEST(Bridge, UrlCarriesAFreshLongTokenOnLoopback) {
  Started a = start(testObject());
  Started b = start(testObject());
  // rfind with position 0 can match at the start alone, which makes this a prefix check.
  EXPECT_EQ(a.bridge->URL().rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_GE(a.address.token.size(), 32u);  // hex of at least 128 bits
  EXPECT_NE(a.address.token, b.address.token);
  EXPECT_NE(a.address.port, b.address.port);
}

// Sends each body with valid page headers, so the outcome depends on the operation and the body.
// Errors are JSON too, with the same content type as results.
TEST(Bridge, CallsAnswerResultsAndRejections) {
  Started s = start(testObject());
  FakePage page(s.address);
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    int status;
    std::string answer;
  };
  // Ten bytes over the limit, 1048586 blanks, and 1048588 with the brackets. Blanks inside
  // brackets are a valid empty array, so size is the one reason to reject it.
  const std::string big(kMaxBodyBytes + 10, ' ');
  const Case cases[] = {
      {"result", "Echo", R"(["sk-abc",{"n":1}])", 200, R"({"result":["sk-abc",{"n":1}]})"},
      {"null result", "Nothing", "[]", 200, R"({"result":null})"},
      {"rejection carries the text", "Fail", R"(["剪贴板被占用"])", 500,
       R"({"error":"复制失败：剪贴板被占用"})"},
      {"unknown operation", "Missing", "[]", 404, R"({"error":"没有这个操作：Missing"})"},
      {"object body", "Echo", R"({"a":1})", 400, R"({"error":"请求内容不是 JSON 数组"})"},
      {"not JSON", "Echo", "[1,", 400, R"({"error":"请求内容不是 JSON 数组"})"},
      {"too large", "Echo", "[" + big + "]", 400, R"({"error":"请求内容超过 1 MiB"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = page.Client().Post(("/api/" + c.path).c_str(), page.Headers(), c.body, "application/json");
    // Without a response r is empty, and the checks below would dereference it; hence ASSERT
    // rather than EXPECT.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.answer);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
  }
}

// Eight calls of 500 ms would take 4 s one after another. The 1500 ms bound leaves room for
// starting threads and connections, yet fails if they run singly or in pairs.
TEST(Bridge, SlowCallsDoNotWaitForEachOther) {
  Operations ops;
  ops["Sleep"] = [](const nlohmann::json&) -> core::Result<nlohmann::json> {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
  };
  Started s = start(std::move(ops));
  FakePage page(s.address);
  auto begin = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      auto r = page.Call("Sleep", nlohmann::json::array());
      if (r && r->status == 200) ++ok;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 8);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1500));
}

TEST(Bridge, SixteenCallsAreInFlightAtOnceAndLaterOnesWait) {
  // Each call waits until 16 calls have arrived: this only ends if the
  // bridge runs 16 at once. Four more must wait and still be answered.
  std::mutex mu;
  std::condition_variable cv;
  int arrived = 0;
  Operations ops;
  // Waiting on cv gives up the lock, so other calls can enter and raise `arrived`. The count never
  // falls, so calls 17 to 20 find the condition already met and return at once.
  ops["Meet"] = [&](const nlohmann::json&) -> core::Result<nlohmann::json> {
    std::unique_lock lock(mu);
    ++arrived;
    cv.notify_all();
    // The 10 s limit turns too little concurrency into a false result instead of a test that
    // hangs.
    bool met = cv.wait_for(lock, std::chrono::seconds(10), [&] { return arrived >= 16; });
    return met;
  };
  Started s = start(std::move(ops));
  FakePage page(s.address);
  std::vector<std::thread> threads;
  std::atomic<int> met{0};
  for (int i = 0; i < 20; ++i) {
    threads.emplace_back([&] {
      auto r = page.Call("Meet", nlohmann::json::array());
      // The body matters as much as the status: a call that timed out also answers 200, but with
      // false.
      if (r && r->status == 200 && r->body == R"({"result":true})") ++met;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(met, 20);
}

// Sends requests that each break at least one rule on token, Host, Origin, method or Sec-Fetch
// headers, and expects the same bare 403 for them. The accepted requests at the end show that the
// refusals come from those differences and not from a bridge that refuses everything.
TEST(Bridge, RefusesEveryoneButItsPage) {
  std::atomic<int> calls{0};
  Started s = start(testObject(&calls));
  const int port = s.address.port;
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  const std::string host = "127.0.0.1:" + std::to_string(port);
  const std::string token = s.address.token;
  struct Case {
    const char* name;
    std::string method;
    std::string path;
    httplib::Headers headers;
  };
  // httplib::Headers is a multimap, so a row can send one header twice. Where a row names no Host,
  // the client fills in the correct one, and the row tests its other headers.
  const Case cases[] = {
      {"another local program without the token", "POST", "/api/Echo", {}},
      {"no token, own origin", "POST", "/api/Echo", {{"Origin", own}}},
      {"wrong token", "POST", "/api/Echo", {{kTokenHeader, std::string(token.size(), 'a')}}},
      {"token prefix", "POST", "/api/Echo", {{kTokenHeader, token.substr(0, 8)}}},
      {"empty token", "POST", "/api/Echo", {{kTokenHeader, ""}}},
      {"token twice", "POST", "/api/Echo", {{kTokenHeader, token}, {kTokenHeader, token}}},
      {"rebound name as Host",
       "POST",
       "/api/Echo",
       {{kTokenHeader, token}, {"Host", "evil.example:" + std::to_string(port)}}},
      {"localhost as Host",
       "POST",
       "/api/Echo",
       {{kTokenHeader, token}, {"Host", "localhost:" + std::to_string(port)}}},
      {"Host without port", "POST", "/api/Echo", {{kTokenHeader, token}, {"Host", "127.0.0.1"}}},
      {"foreign Origin", "POST", "/api/Echo", {{kTokenHeader, token}, {"Origin", "http://evil.example"}}},
      {"opaque Origin", "POST", "/api/Echo", {{kTokenHeader, token}, {"Origin", "null"}}},
      {"Origin on another port",
       "POST",
       "/api/Echo",
       {{kTokenHeader, token}, {"Origin", "http://127.0.0.1:1"}}},
      {"cross-site simple POST",
       "POST",
       "/api/Echo",
       {{"Origin", "http://evil.example"}, {"Content-Type", "text/plain"}}},
      {"preflight",
       "OPTIONS",
       "/api/Echo",
       {{"Origin", "http://evil.example"},
        {"Access-Control-Request-Method", "POST"},
        {"Access-Control-Request-Headers", "x-quelto-token"}}},
      {"preflight from its own origin",
       "OPTIONS",
       "/api/Echo",
       {{"Origin", own}, {"Access-Control-Request-Method", "POST"}}},
      {"GET of an operation", "GET", "/api/Echo", {{kTokenHeader, token}}},
      {"presence without the token", "POST", "/presence", {}},
      {"page file through a rebound name", "GET", "/", {{"Host", "evil.example:" + std::to_string(port)}}},
      {"page file for a foreign Origin", "GET", "/bridge.js", {{"Origin", "http://evil.example"}}},
      {"script element of another site",
       "GET",
       "/bridge.js",
       {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "no-cors"}, {"Sec-Fetch-Dest", "script"}}},
      {"page on another port of this computer",
       "GET",
       "/assets/app.js",
       {{"Sec-Fetch-Site", "same-site"}, {"Sec-Fetch-Mode", "no-cors"}, {"Sec-Fetch-Dest", "script"}}},
      {"frame of another site",
       "GET",
       "/",
       {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "iframe"}}},
      {"call from another site with the token",
       "POST",
       "/api/Echo",
       {{kTokenHeader, token}, {"Sec-Fetch-Site", "cross-site"}}},
      {"Sec-Fetch-Site twice",
       "POST",
       "/api/Echo",
       {{kTokenHeader, token}, {"Sec-Fetch-Site", "same-origin"}, {"Sec-Fetch-Site", "same-origin"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Client client("127.0.0.1", port);
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    req.headers = c.headers;
    // A valid argument array, so that a refusal can't be due to the body.
    if (c.method == "POST") req.body = "[1]";
    auto r = client.send(req);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    EXPECT_EQ(r->body, "");
    EXPECT_EQ(r->get_header_value("Cross-Origin-Resource-Policy"), "same-origin");
    // Without Access-Control- headers a browser lets no other origin read the answer and treats a
    // preflight as failed.
    for (const auto& [name, value] : r->headers) {
      EXPECT_EQ(name.rfind("Access-Control-", 0), std::string::npos) << name;
    }
  }
  // Checked before the accepted call below, which raises the count to 1.
  EXPECT_EQ(calls, 0);
  // The same call with the token and the right Host passes.
  httplib::Client client("127.0.0.1", port);
  auto r =
      client.Post("/api/Echo", {{kTokenHeader, token}, {"Host", host}, {"Sec-Fetch-Site", "same-origin"}},
                  "[1]", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Cross-Origin-Resource-Policy"), "same-origin");
  EXPECT_EQ(calls, 1);
  // The launch file, another site to the browser, opens the page as a window.
  auto opened = client.Get(
      "/",
      {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}});
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, 200);
}

// Both attempts must fail while the bridge holds the port, and the call afterwards shows that they
// did not disturb it.
TEST(Bridge, NoOtherListenerCanShareItsPort) {
  Started s = start(testObject());
  // Another program's listener: with cpp-httplib's own options (SO_REUSEPORT
  // on Linux, SO_REUSEADDR on Windows), and with SO_REUSEADDR alone.
  httplib::Server shared;
  EXPECT_FALSE(shared.bind_to_port("127.0.0.1", s.address.port));
  httplib::Server reusing;
  // Replaces httplib's default options, so SO_REUSEADDR is the one set here.
  reusing.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof(yes));
  });
  EXPECT_FALSE(reusing.bind_to_port("127.0.0.1", s.address.port));
  FakePage page(s.address);
  auto r = page.Call("Echo", nlohmann::json::array({1}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

// A chunked request announces no length, so the bridge has to count bytes as they come. The client
// offers 64 MiB, and `sent` shows how much it could hand over before being stopped.
TEST(Bridge, AChunkedBodyIsReadOnlyUpToTheLimit) {
  std::atomic<int> calls{0};
  Started s = start(testObject(&calls));
  FakePage page(s.address);
  // "[", then blanks for 64 MiB, then "]": a valid empty array if read whole.
  const size_t total = 64 * 1024 * 1024;
  const std::string blanks(64 * 1024, ' ');
  size_t sent = 0;
  httplib::Client client = page.Client();
  auto r = client.Post(
      "/api/Echo", page.Headers(),
      [&](size_t, httplib::DataSink& sink) {
        // The client calls this repeatedly, 64 KiB of blanks at a time. `sent` is 0 until the
        // first blanks are counted, so the opening bracket goes out once.
        if (sent == 0 && !sink.write("[", 1)) return false;
        if (sent >= total) {
          sink.write("]", 1);
          sink.done();
          return true;
        }
        // Fails once the connection is closed; returning false then ends the upload.
        if (!sink.write(blanks.data(), blanks.size())) return false;
        sent += blanks.size();
        return true;
      },
      "application/json");
  EXPECT_EQ(calls, 0);
  // 16 MiB is far above the 1 MiB limit because socket buffers can take bytes that the bridge
  // never reads.
  EXPECT_LT(sent, total / 4);
  // The connection may close while the client is still writing, and then it reports an error
  // instead of the response. Both endings are accepted.
  if (r) {
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, R"({"error":"请求内容超过 1 MiB"})");
  }
  // A chunked body within the limit is a call like any other.
  bool given = false;
  auto ok = client.Post(
      "/api/Echo", page.Headers(),
      [&](size_t, httplib::DataSink& sink) {
        // Ten bytes: two brackets, two quotes and two characters of three UTF-8 bytes each.
        if (!given) sink.write(R"(["分块"])", 10);
        // Keeps a repeated call of this function from sending the array twice.
        given = true;
        sink.done();
        return true;
      },
      "application/json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->body, R"({"result":["分块"]})");
  EXPECT_EQ(calls, 1);
}

// Checks type and body for files that exist, but the protective headers for the 404 answers as
// well.
TEST(Bridge, ServesPageFilesWithTypesAndSafetyHeaders) {
  Started s = start(testObject());
  FakePage page(s.address);
  const std::string own = "http://127.0.0.1:" + std::to_string(s.address.port);
  struct Case {
    const char* path;
    int status;
    const char* type;
    std::string body;
  };
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", std::string(kFiles[0].data)},
      {"/index.html", 200, "text/html; charset=utf-8", std::string(kFiles[0].data)},
      {"/assets/app.js", 200, "text/javascript; charset=utf-8", std::string(kFiles[1].data)},
      {"/assets/style.css", 200, "text/css; charset=utf-8", std::string(kFiles[2].data)},
      {"/assets/missing.js", 404, "", ""},
      {"/../CMakeLists.txt", 404, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = page.Client().Get(c.path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(r->get_header_value("Content-Type"), c.type);
      EXPECT_EQ(r->body, c.body);
    }
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(r->get_header_value("Cross-Origin-Resource-Policy"), "same-origin");
    std::string csp = r->get_header_value("Content-Security-Policy");
    EXPECT_NE(csp.find("default-src 'none'"), std::string::npos) << csp;
    // The semicolon in the searched text proves that the bridge's own origin is the last source
    // listed and that the port is complete: 5000 would not match 50001.
    EXPECT_NE(csp.find("script-src " + own + ";"), std::string::npos) << csp;
    EXPECT_NE(csp.find("connect-src " + own + ";"), std::string::npos) << csp;
    // Rules out sources such as 'unsafe-inline' and 'unsafe-eval'.
    EXPECT_EQ(csp.find("unsafe"), std::string::npos) << csp;
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
  }
}

TEST(Bridge, BridgeScriptBindsEveryOperationAndSendsTheToken) {
  Started s = start(testObject());
  FakePage page(s.address);
  auto r = page.Client().Get("/bridge.js");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // The operation names stand in the script as one compact JSON array.
  EXPECT_NE(r->body.find(R"(["Echo","Fail","Nothing"])"), std::string::npos);
  EXPECT_NE(r->body.find("X-Quelto-Token"), std::string::npos);
  EXPECT_NE(r->body.find("history.replaceState"), std::string::npos);
  // The token is handed over only in the URL, never in a served file.
  EXPECT_EQ(r->body.find(s.address.token), std::string::npos);
}

// Compares the embedded page with frontend/dist in the source tree, which must therefore be
// present when the test runs. After a change there the embedded copy has to be built again, or
// this fails.
TEST(Bridge, EmbedsEveryFileOfTheWizardPage) {
  const std::filesystem::path dist = std::filesystem::path(QUELTO_SOURCE_DIR) / "frontend" / "dist";
  std::vector<std::string> onDisk;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dist)) {
    // Gives paths such as "assets/app.js", relative to dist and with forward slashes on Windows
    // too, in the form the embedded paths use.
    if (e.is_regular_file()) onDisk.push_back(e.path().lexically_relative(dist).generic_string());
  }
  // Directory iteration has no fixed order. The embedded list is compared as it stands, so it must
  // be sorted by path and free of duplicates.
  std::sort(onDisk.begin(), onDisk.end());
  std::vector<std::string> embedded;
  for (const PageFile& f : EmbeddedPage()) {
    embedded.emplace_back(f.path);
    // Binary mode keeps Windows from translating line ends, which would spoil the byte comparison.
    std::ifstream in(dist / std::filesystem::path(std::string(f.path)), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), f.data) << f.path;
  }
  EXPECT_EQ(embedded, onDisk);
  // Two empty lists would be equal, so the start page is asked for by name.
  EXPECT_NE(std::find(embedded.begin(), embedded.end(), "index.html"), embedded.end());
}

TEST(Bridge, PresenceStreamCountsThePageUntilItLeaves) {
  Started s = start(testObject());
  FakePage page(s.address);
  page.Arrive();
  // Polls for up to 200 × 10 ms = 2 s and goes on as soon as a byte arrives, so the usual run is
  // short.
  for (int i = 0; i < 200 && page.HeartbeatBytes() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(page.HeartbeatBytes(), 0u);
  EXPECT_EQ(s.bridge->Presence().Open(), 1);
  page.Leave();
  // The count drops some time after the page has gone, when the bridge notices it, so this polls
  // as well.
  for (int i = 0; i < 200 && s.bridge->Presence().Open() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(s.bridge->Presence().Open(), 0);
}

TEST(Bridge, ASecondPageIsRefusedWhileTheFirstIsConnected) {
  Bridge::Options o = options(testObject());
  // Shortened from 2 s so that the refusal comes soon, yet long enough for the overlapping reload
  // further down.
  o.reloadWait = std::chrono::milliseconds(300);
  auto b = Bridge::Start(std::move(o));
  ASSERT_TRUE(b.has_value());
  const Bridge& bridge = **b;
  PageAddress address = PageAddress::Parse(bridge.URL());
  const std::string refused = nlohmann::json{{"error", kSecondPageText}}.dump();
  // Polls for up to 3 s and returns the last count, so a failed check shows the actual number.
  auto openStreams = [&](int want) {
    for (int i = 0; i < 300 && bridge.Presence().Open() != want; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return bridge.Presence().Open();
  };

  FakePage first(address, "page-1");
  first.Arrive();
  // Waits for the first page's answer before the second one arrives; otherwise either could be
  // taken as the first.
  ASSERT_EQ(first.StreamStatus(), 200);
  ASSERT_EQ(openStreams(1), 1);
  FakePage second(address, "page-2");  // a second tab with the token
  second.Arrive();
  EXPECT_EQ(second.StreamStatus(), 409);
  // The refusal covers calls too: the token is right, but the page name is not that of the
  // connected page.
  auto call = second.Call("Echo", nlohmann::json::array({1}));
  ASSERT_TRUE(call);
  EXPECT_EQ(call->status, 409);
  EXPECT_EQ(call->body, refused);
  call = first.Call("Echo", nlohmann::json::array({1}));
  ASSERT_TRUE(call);
  EXPECT_EQ(call->status, 200);
  // The refused page neither joined the count nor displaced the first.
  EXPECT_EQ(openStreams(1), 1);

  // A reload: the old page goes, the new one (another name) comes.
  first.Leave();
  FakePage reloaded(address, "page-3");
  reloaded.Arrive();
  EXPECT_EQ(reloaded.StreamStatus(), 200);
  call = reloaded.Call("Echo", nlohmann::json::array({1}));
  ASSERT_TRUE(call);
  EXPECT_EQ(call->status, 200);
  // A reload whose new stream comes before the old one has closed.
  FakePage again(address, "page-4");
  again.Arrive();
  // Lets the new stream reach the bridge while the old one is open. Of the 300 ms reload wait some
  // 200 ms remain, enough to notice the old page leaving at a 50 ms heartbeat, so the answer is
  // 200 and not 409.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  reloaded.Leave();
  EXPECT_EQ(again.StreamStatus(), 200);
  call = again.Call("Echo", nlohmann::json::array({1}));
  ASSERT_TRUE(call);
  EXPECT_EQ(call->status, 200);
  // The refused tab's page shows why.
  auto script = again.Client().Get("/bridge.js");
  ASSERT_TRUE(script);
  EXPECT_NE(script->body.find("X-Quelto-Page"), std::string::npos);
  EXPECT_NE(script->body.find("showRefused"), std::string::npos);
}

// Three kinds of load are tried in turn: many silent connections, one very slow request, and more
// calls than may run at once. The page must be served through each of them.
TEST(Bridge, IdleAndSlowConnectionsCannotHoldUpThePage) {
  std::counting_semaphore<8> release(0);
  Operations ops = testObject();
  ops["Block"] = [&release](const nlohmann::json&) -> core::Result<nlohmann::json> {
    release.acquire();
    return true;
  };
  Bridge::Options o = options(std::move(ops));
  // Two Block calls are then enough to use up the call limit.
  o.threads = 2;
  // A request head must be complete within 300 ms, which the trickling connection below cannot
  // manage.
  o.limits.head = std::chrono::milliseconds(300);
  auto b = Bridge::Start(std::move(o));
  ASSERT_TRUE(b.has_value());
  PageAddress address = PageAddress::Parse((*b)->URL());
  FakePage page(address);

  // Another program opens 200 connections and sends nothing.
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawConnection>(address.port));
  ASSERT_TRUE(idle.back()->Open());
  auto begin = std::chrono::steady_clock::now();
  auto r = page.Call("Echo", nlohmann::json::array({1}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
  int pushedOut = 0;
  // A wait of 0 looks at the present state, so 200 connections are counted without delay.
  for (auto& c : idle) pushedOut += c->ClosedByBridge(std::chrono::milliseconds(0)) ? 1 : 0;
  // perPeer keeps its default here, so that many idle connections may still be open; one more is
  // allowed for.
  EXPECT_GE(pushedOut, 200 - ConnectionTable::Limits{}.perPeer - 1);

  // One that sends its request a byte at a time is closed at the deadline.
  RawConnection slow(address.port);
  ASSERT_TRUE(slow.Open());
  bool closed = false;
  // The head lacks its closing blank line, so it stays incomplete even after the last byte.
  const std::string request = "POST /api/Echo HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (size_t i = 0; i < request.size() && !closed; ++i) {
    // Sends 42 bytes about 100 ms apart, 4.2 s in all. Bytes keep arriving, so a timeout that
    // restarts with each byte would not end this; a deadline for the whole head does, after a few
    // bytes.
    closed = !slow.Send(request.substr(i, 1)) || slow.ClosedByBridge(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(closed) << "a request trickling in for " << request.size() / 10 << " s was still read";

  // Calls beyond the limit wait; the presence stream and page files do not.
  std::vector<std::thread> blocked;
  // Two of these calls run and block in acquire, while the third waits for a place.
  for (int i = 0; i < 3; ++i) blocked.emplace_back([&page] { page.Call("Block", nlohmann::json::array()); });
  // Gives the calls time to reach the bridge, so that the limit is in use when the page arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  page.Arrive();
  EXPECT_EQ(page.StreamStatus(), 200);
  auto file = page.Client().Get("/");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  // One permit for each call, the waiting one included. This has to come before the joins, which
  // would otherwise wait forever.
  release.release(3);
  for (auto& t : blocked) t.join();
  page.Leave();
}

TEST(Bridge, StopEndsStalledConnections) {
  Bridge::Options o = options(testObject());
  // Far longer than the test, so the deadline can't be what closes the connection; that leaves
  // Stop.
  o.limits.head = std::chrono::seconds(30);
  auto b = Bridge::Start(std::move(o));
  ASSERT_TRUE(b.has_value());
  PageAddress address = PageAddress::Parse((*b)->URL());
  // A connection that sends a byte every 100 ms for 3 s.
  std::atomic<bool> closed{false};
  std::thread trickle([&] {
    RawConnection c(address.port);
    // 54 bytes at up to 100 ms each take about 5.4 s, so the sending is still under way when Stop
    // is called after 300 ms.
    const std::string request = "GET / HTTP/1.1\r\nX-Slow: " + std::string(30, 'x');
    for (char byte : request) {
      if (!c.Send(std::string(1, byte)) || c.ClosedByBridge(std::chrono::milliseconds(100))) {
        closed = true;
        return;
      }
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto begin = std::chrono::steady_clock::now();
  (*b)->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
  // The join comes before the check because the thread sets `closed` shortly after Stop has shut
  // the connection.
  trickle.join();
  EXPECT_TRUE(closed);
}

TEST(Bridge, StopEndsOpenStreams) {
  Started s = start(testObject());
  FakePage page(s.address);
  page.Arrive();
  // Stop must find an open stream, or the test would prove nothing.
  for (int i = 0; i < 200 && s.bridge->Presence().Open() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto begin = std::chrono::steady_clock::now();
  s.bridge->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
  page.Leave();
}

}  // namespace
}  // namespace host
