// The service client against the fake relay on loopback, through the system
// HTTP transport.
#include "api/client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/text.hpp"
#include "fake_relay/relay.hpp"

namespace api {
namespace {

using namespace std::chrono_literals;
using fakerelay::Answer;
using fakerelay::Delivery;
using fakerelay::Endpoint;
using Clock = std::chrono::steady_clock;

constexpr const char* kKey = "sk-test-0123456789abcdefXYZ";

// Gives each test its own running relay, with an empty request log and no answers left over from
// another test. The client's 10 s bound is shorter than the 20 s of ctx, so a stuck request ends
// by the transport's time-out first. The 20 s start when the fixture is built and cover all
// requests of a test together.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(relay.Start()); }

  // A client whose own per-request bound is `timeout`.
  static Client clientWith(std::chrono::milliseconds timeout, std::string ua = "quelto-setup/test") {
    // Aggregate initialisation follows the declaration order of Client's fields: transport first,
    // then User-Agent.
    return Client{platform::NewSystemHttpTransport(timeout), std::move(ua)};
  }

  std::string base(std::string_view line = "default") const { return relay.BaseURL(line); }

  fakerelay::Relay relay;
  Client client = clientWith(10s);
  core::Context ctx = core::Context::Background().WithTimeout(20s);
};

// The names of the headers the client sets, in wire order. The transport
// adds its own (Host, Connection) before or after them; a second Accept or
// User-Agent of its own would show up here as well.
std::vector<std::string> serviceHeaders(const fakerelay::Request& r) {
  std::vector<std::string> names;
  for (const auto& [n, v] : r.headers) {
    for (const char* ours : {"Authorization", "Accept", "User-Agent"}) {
      // Header names are compared without case, but the name is stored as received, so the tests
      // that compare the list also pin its spelling.
      if (core::EqualFoldASCII(n, ours)) names.push_back(n);
    }
  }
  return names;
}

TEST(APIBase, TrimsSlashesAndAddsV1Once) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"  https://api.example.com/v1/ \n", "https://api.example.com/v1"},
      {"https://api.example.com", "https://api.example.com/v1"},
      {"https://api.example.com/V1", "https://api.example.com/V1"},
      {"https://api.example.com/api//", "https://api.example.com/api/v1"},
      {"https://api.example.com/v1///", "https://api.example.com/v1"},
      {"https://api.example.com/v10", "https://api.example.com/v10/v1"},
  };
  // The "/V1" case shows that the match ignores case yet keeps the caller's spelling, and "/v10"
  // that a longer last segment is not taken for the version.
  for (const Case& c : cases) EXPECT_EQ(APIBase(c.in), c.want) << c.in;
}

TEST(New, SixtySecondClientWithTheProgramsUserAgent) {
  Client c = New("0.1.7");
  EXPECT_EQ(c.UserAgent, "quelto-setup/0.1.7");
  ASSERT_NE(c.HTTP, nullptr);
}

TEST_F(ClientTest, ModelsSendTheServiceHeadersInOrder) {
  // The three ids cover trimming (" a " gives "a"), dropping (the empty one vanishes) and order
  // ("a" stays before "b").
  relay.Set("default", Endpoint::Models, fakerelay::JSON(R"({"data":[{"id":" a "},{"id":""},{"id":"b"}]})"));
  // The extra "/" on the base must not show up in the target as "//models"; APIBase removes it.
  auto ids = New("0.1.7").FetchModels(ctx, base() + "/", kKey);
  ASSERT_TRUE(ids) << ids.error().Message();
  EXPECT_EQ(*ids, (std::vector<std::string>{"a", "b"}));

  auto reqs = relay.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].target, "/default/v1/models");
  // Comparing the whole list catches a missing, a repeated and a misplaced header in one check.
  EXPECT_EQ(serviceHeaders(reqs[0]), (std::vector<std::string>{"Authorization", "Accept", "User-Agent"}));
  EXPECT_EQ(reqs[0].Header("Authorization"), std::string("Bearer ") + kKey);
  EXPECT_EQ(reqs[0].Header("Accept"), "application/json");
  EXPECT_EQ(reqs[0].Header("User-Agent"), "quelto-setup/0.1.7");
}

TEST_F(ClientTest, NoKeyAndNoUserAgentSendNeitherHeader) {
  Client bare = clientWith(10s, "");
  // An empty key passes CheckKey and then makes get leave out Authorization, rather than send
  // "Bearer " with nothing after it. Accept does not depend on the key or the User-Agent and
  // stays.
  ASSERT_TRUE(bare.FetchModels(ctx, base(), ""));
  auto reqs = relay.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(serviceHeaders(reqs[0]), (std::vector<std::string>{"Accept"}));
}

TEST_F(ClientTest, UsageIsDecoded) {
  // No answer is set here, so the values below are the relay's own defaults for usage. The "cn" in
  // the base selects the line and appears as the first path segment.
  auto u = client.FetchUsage(ctx, base("cn"), kKey);
  ASSERT_TRUE(u) << u.error().Message();
  EXPECT_EQ(relay.Requests().at(0).target, "/cn/v1/usage");
  EXPECT_EQ(*u->Remaining, 12.5);
  EXPECT_EQ(u->Platform, "openai");
  // Must be an ASSERT: index 1 below is out of range with fewer than two lines.
  ASSERT_EQ(u->AccessLines.size(), 2u);
  EXPECT_EQ(u->AccessLines[1].Key, "cn");
  EXPECT_EQ(u->AccessLines[1].TokenMarkup, 0.05);
  ASSERT_TRUE(u->ClientSupport.has_value());
  EXPECT_FALSE(u->ClientSupport->ClaudeCodeOnly);
}

// Absent and zero must stay apart. The first answer has no remaining and no client support, and
// both optionals stay empty; the second sends remaining 0, which must arrive as a present 0 and
// not be taken for missing.
TEST_F(ClientTest, UsageWithoutRemainingOrClientSupportStaysAbsent) {
  fakerelay::UsageSpec spec;
  spec.platform = "gemini";
  spec.accessLines = std::vector<fakerelay::UsageSpec::AccessLine>{{"cn", "香港专线", 0.05, 0.1}};
  relay.Set("default", Endpoint::Usage, fakerelay::Usage(spec));
  auto u = client.FetchUsage(ctx, base(), kKey);
  ASSERT_TRUE(u) << u.error().Message();
  EXPECT_FALSE(u->Remaining.has_value());
  EXPECT_FALSE(u->ClientSupport.has_value());
  ASSERT_EQ(u->AccessLines.size(), 1u);
  EXPECT_EQ(u->AccessLines[0].Name, "香港专线");
  EXPECT_EQ(u->AccessLines[0].PerRequestMarkup, 0.1);

  spec.remaining = 0;
  // An empty allow list together with a true custom flag is a meaningful pair: decoding must keep
  // the flag instead of deriving it from the list being empty.
  spec.clientSupport = fakerelay::UsageSpec::ClientSupport{{}, true, {"cursor"}, false};
  relay.Set("default", Endpoint::Usage, fakerelay::Usage(spec));
  u = client.FetchUsage(ctx, base(), kKey);
  ASSERT_TRUE(u) << u.error().Message();
  ASSERT_TRUE(u->Remaining.has_value());
  EXPECT_EQ(*u->Remaining, 0);
  ASSERT_TRUE(u->ClientSupport.has_value());
  EXPECT_TRUE(u->ClientSupport->HasCustomAllowedClients);
  EXPECT_TRUE(u->ClientSupport->AllowedClients.empty());
  EXPECT_EQ(u->ClientSupport->BlockedClients, std::vector<std::string>{"cursor"});
}

TEST_F(ClientTest, CatalogAsksForTheFixedClientVersionAndReturnsTheBodyAsIs) {
  // The odd spacing and the final newline would be lost if the body were parsed and written out
  // again, so equality proves that it passes through untouched.
  const std::string body = "{\"models\":[ {\"slug\":\"x\"} ]}\n";
  relay.Set("default", Endpoint::Catalog, fakerelay::JSON(body));
  auto got = client.FetchCodexCatalog(ctx, base(), kKey);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(*got, body);
  auto req = relay.Requests().at(0);
  // The catalog shares its path with FetchModels; the query is what tells the two requests apart.
  EXPECT_EQ(req.path, "/default/v1/models");
  EXPECT_EQ(req.query, "client_version=0.169.1");
}

TEST_F(ClientTest, ServiceErrorsCarryTheRecord) {
  struct Case {
    const char* name;
    Answer answer;
    int status;
    std::string code, message, text;
  };
  // In the html case the message is cut at 200 bytes: "<html><body>" takes 12, which leaves room
  // for 188 of the 300 x's, and "…" is added after the cut. The plain case loses its newline to
  // trimming. The 301 is reported like other statuses outside 200..299. An empty text skips the
  // check of the full message.
  const Case cases[] = {
      {"json", fakerelay::ServiceError(401, "INVALID_API_KEY", "bad key"), 401, "INVALID_API_KEY", "bad key",
       "HTTP 401 INVALID_API_KEY: bad key"},
      {"html", fakerelay::HTML("<html><body>" + std::string(300, 'x') + "</body></html>", 502), 502, "",
       "<html><body>" + std::string(188, 'x') + "…", ""},
      {"plain", fakerelay::Text("rate limited\n", 429), 429, "", "rate limited", "HTTP 429: rate limited"},
      {"redirects are not followed", fakerelay::Text("moved", 301), 301, "", "moved", "HTTP 301: moved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    relay.Set("default", Endpoint::Models, c.answer);
    auto got = client.FetchModels(ctx, base(), kKey);
    ASSERT_FALSE(got);
    // As finds the typed record that MakeError attached, so callers can branch on status and code
    // without parsing the message.
    const Error* e = got.error().As<Error>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Status, c.status);
    EXPECT_EQ(e->Code, c.code);
    EXPECT_EQ(e->Message, c.message);
    if (!c.text.empty()) {
      EXPECT_EQ(got.error().Message(), c.text);
    }
    // The exchange itself worked: get succeeds with any status, and the error arises afterwards in
    // getJSON.
    EXPECT_EQ(got.error().As<NetError>(), nullptr);
  }
}

TEST_F(ClientTest, GetJSONHandsBackTheBodyOfAFailedAnswer) {
  relay.Set("default", Endpoint::Usage, fakerelay::Text("nope", 500));
  std::string body;
  // Called directly because the Fetch methods do not pass a body pointer. The body must be filled
  // although the result is an error.
  auto got = client.getJSON(ctx, APIBase(base()) + "/usage", kKey, &body);
  ASSERT_FALSE(got);
  EXPECT_EQ(body, "nope");
}

TEST_F(ClientTest, SuccessfulAnswerThatIsNotTheExpectedJSON) {
  for (Endpoint ep : {Endpoint::Usage, Endpoint::Models}) {
    relay.Set("default", ep, fakerelay::HTML("<html>login</html>", 200));
  }
  auto models = client.FetchModels(ctx, base(), kKey);
  auto usage = client.FetchUsage(ctx, base(), kKey);
  // One loop serves both calls because usage and models wrap decoding failures in the same way.
  for (const core::Error& err : {models.error(), usage.error()}) {
    EXPECT_TRUE(err.Message().starts_with("响应不是预期的 JSON：")) << err.Message();
    // Longer than the prefix means that the decoder's own cause follows it.
    EXPECT_GT(err.Message().size(), std::string("响应不是预期的 JSON：").size());
    // Status 200 rules out a service Error and a complete exchange rules out a NetError, so this
    // failure carries neither type.
    EXPECT_EQ(err.As<Error>(), nullptr);
    EXPECT_EQ(err.As<NetError>(), nullptr);
  }
  // Valid JSON with a string where a number belongs: the message has to name the member, so that
  // the mismatch can be located.
  relay.Set("default", Endpoint::Usage, fakerelay::JSON(R"({"remaining":"lots"})"));
  auto typed = client.FetchUsage(ctx, base(), kKey);
  ASSERT_FALSE(typed);
  EXPECT_NE(typed.error().Message().find("remaining"), std::string::npos) << typed.error().Message();
}

TEST_F(ClientTest, UnparsableBaseURLIsItsOwnErrorAndSendsNothing) {
  // In order: a space in the host, no scheme, a scheme other than HTTP, a port above 65535, a
  // broken percent escape and an empty host.
  for (const char* bad : {"http://bad host/v1", "api.example.com/v1", "ftp://x/v1", "http://x:99999/v1",
                          "http://x/%zz/v1", "http:///v1"}) {
    auto got = client.FetchModels(ctx, bad, kKey);
    ASSERT_FALSE(got) << bad;
    EXPECT_EQ(got.error().As<NetError>(), nullptr) << bad;
    EXPECT_EQ(got.error().As<Error>(), nullptr) << bad;
    // No cause means that get passed the parser's error on as it was, without wrapping it.
    EXPECT_EQ(got.error().Cause(), nullptr) << bad;
    // These bases already end in /v1, so APIBase leaves them unchanged, and the full URL in the
    // message starts with that text.
    EXPECT_NE(got.error().Message().find(APIBase(bad)), std::string::npos) << got.error().Message();
  }
  EXPECT_TRUE(relay.Requests().empty());
}

TEST_F(ClientTest, AKeyThatCouldAddAHeaderIsRefusedBeforeSending) {
  using namespace std::string_literals;
  // The s suffix matters: it makes a 12-byte string with the NUL inside. Converted from a plain
  // literal, the key would end at "sk-test" and be harmless. The other key carries a line break
  // followed by a whole header.
  for (const std::string& bad : {std::string(kKey) + "\r\nX-Injected: yes", "sk-test\0tail"s}) {
    auto got = client.FetchUsage(ctx, base(), bad);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().As<NetError>(), nullptr);
    // The text searched for means "control characters", which ties the failure to CheckKey and not
    // to the URL or the network.
    EXPECT_NE(got.error().Message().find("控制字符"), std::string::npos) << got.error().Message();
  }
  EXPECT_TRUE(relay.Requests().empty());
}

TEST_F(ClientTest, RefusedConnectionIsANetErrorButNoTimeout) {
  // Taken before Stop, so that the request goes to a port whose listener has just gone away.
  int port = relay.Port();
  relay.Stop();
  auto got = client.FetchModels(ctx, "http://127.0.0.1:" + std::to_string(port) + "/v1", kKey);
  ASSERT_FALSE(got);
  ASSERT_NE(got.error().As<NetError>(), nullptr);
  EXPECT_FALSE(IsTimeout(got.error()));
}

// Each case must end by the bound it names, long before the client's own
// 10 s, and be reported as a time-out of the right kind.
TEST_F(ClientTest, TimeoutsWhileConnectingAndReading) {
  fakerelay::StalledListener stalled;
  ASSERT_NE(stalled.Port(), 0);
  // The body is 9 + 2000 + 2 = 2011 bytes. At 10 bytes every 50 ms it needs about 10 s, and data
  // keeps arriving all the while, so a time-out that restarts with each read would not end it. A
  // bound on the whole request must.
  Answer drip = fakerelay::JSON(R"({"data":[)" + std::string(2000, ' ') + "]}");
  drip.delivery = Delivery::Drip;
  drip.dripInterval = 50ms;
  drip.dripBytes = 10;
  Answer hang;
  hang.delivery = Delivery::Hang;
  Answer late = fakerelay::JSON("{}");
  late.delay = 5s;

  struct Case {
    const char* name;
    std::string base;
    Answer answer;
    bool ownTimeout;  // the transport's bound rather than the caller's deadline
  };
  // The first two cases connect to the stalled listener, so the empty answer set on the relay for
  // them plays no part.
  const Case cases[] = {
      {"connect, deadline", stalled.URL(), {}, false},
      {"connect, own bound", stalled.URL(), {}, true},
      {"headers never come, deadline", base(), hang, false},
      {"headers never come, own bound", base(), hang, true},
      {"late answer, deadline", base(), late, false},
      {"body drips past the deadline", base(), drip, false},
      {"body drips past the own bound", base(), drip, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    relay.Set("default", Endpoint::Models, c.answer);
    // Exactly one side gets 400 ms. The other keeps the fixture's 10 s client bound or 20 s
    // context, which leaves no doubt about which limit fired.
    Client cl = c.ownTimeout ? clientWith(400ms) : client;
    core::Context bounded = c.ownTimeout ? ctx : core::Context::Background().WithTimeout(400ms);
    auto start = Clock::now();
    auto got = cl.FetchModels(bounded, c.base, kKey);
    auto took = Clock::now() - start;
    // An answer here would have to come from somewhere other than the
    // stalled or hanging server: say what came and what the relay saw.
    const std::string seen =
        core::Sprintf(" after %.3f s; the relay saw %zu requests",
                      std::chrono::duration<double>(took).count(), relay.Requests().size());
    // Reading got->size() is valid here because the message is built when the assertion fails,
    // which is when got holds a value.
    ASSERT_FALSE(got) << got->size() << " models" << seen;
    ASSERT_NE(got.error().As<NetError>(), nullptr) << got.error().Message() << seen;
    EXPECT_TRUE(IsTimeout(got.error())) << got.error().Message() << seen;
    // IsTimeout accepts both kinds; this check and the next tell them apart. The caller's deadline
    // must match ErrDeadlineExceeded and lack the Timeout kind, and the transport's own bound the
    // reverse.
    EXPECT_EQ(got.error().Is(core::ErrDeadlineExceeded()), !c.ownTimeout) << got.error().Message() << seen;
    EXPECT_EQ(got.error().HasKind(core::ErrorKind::Timeout), c.ownTimeout) << got.error().Message() << seen;
    // Leaves slack above 400 ms for a slow machine, yet stays below the 5 s of the late answer and
    // the 10 s or so of the drip.
    EXPECT_LT(took, 3s);
  }
}

TEST_F(ClientTest, CancellationStopsAWaitingRequest) {
  Answer hang;
  hang.delivery = Delivery::Hang;
  relay.Set("default", Endpoint::Models, hang);
  core::Context cancelable = ctx.WithCancel();
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    cancelable.Cancel();
  });
  auto start = Clock::now();
  auto got = client.FetchModels(cancelable, base(), kKey);
  auto took = Clock::now() - start;
  // Joined before the assertions: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable terminates the process. The thread also uses cancelable by reference.
  canceller.join();
  ASSERT_FALSE(got);
  ASSERT_NE(got.error().As<NetError>(), nullptr);
  EXPECT_TRUE(got.error().Is(core::ErrCanceled()));
  // A cancelled request is a NetError but no time-out, so a caller can tell a deliberate stop from
  // a slow service.
  EXPECT_FALSE(IsTimeout(got.error()));
  EXPECT_LT(took, 3s);

  // Already cancelled: nothing is sent.
  relay.ClearRequests();
  EXPECT_FALSE(client.FetchModels(cancelable, base(), kKey));
  EXPECT_TRUE(relay.Requests().empty());
}

TEST_F(ClientTest, OversizedBodyStopsAtTheBound) {
  Answer huge;
  huge.delivery = Delivery::Oversize;
  // 1 GiB, 32 times kMaxBodyBytes, so reaching the end of the body would mean that the bound had
  // failed.
  huge.oversizeBytes = 1ull << 30;
  relay.Set("default", Endpoint::Catalog, huge);
  relay.Set("default", Endpoint::Models, huge);

  auto catalog = client.FetchCodexCatalog(ctx, base(), kKey);
  ASSERT_TRUE(catalog) << catalog.error().Message();
  // Reaching the bound is no error in itself: the catalog, which is not decoded, comes back cut at
  // exactly 33,554,432 bytes. The same cut shows up in FetchModels below as a decoding failure.
  EXPECT_EQ(catalog->size(), kMaxBodyBytes);

  auto models = client.FetchModels(ctx, base(), kKey);
  ASSERT_FALSE(models);
  EXPECT_TRUE(models.error().Message().starts_with("响应不是预期的 JSON："));
  // The relay stops streaming once the client hangs up; Stop would hang otherwise.
  relay.Stop();
}

// The cut body must fail inside get, before DecodeModelIDs sees the fragment; otherwise a broken
// connection would be reported as unexpected JSON. The reset connection must be reported the same
// way.
TEST_F(ClientTest, BrokenBodiesAreNetErrors) {
  Answer cut = fakerelay::JSON(R"({"data":[{"id":"a"},{"id":"b"}]})");
  cut.delivery = Delivery::Truncate;
  cut.truncateAt = 10;
  Answer reset;
  reset.delivery = Delivery::Reset;
  for (const Answer& a : {cut, reset}) {
    relay.Set("default", Endpoint::Models, a);
    auto got = client.FetchModels(ctx, base(), kKey);
    ASSERT_FALSE(got);
    ASSERT_NE(got.error().As<NetError>(), nullptr) << got.error().Message();
    EXPECT_FALSE(IsTimeout(got.error()));
  }
}

TEST_F(ClientTest, OneClientServesManyThreadsAtOnce) {
  // The domestic line answers late; the default line's requests must not
  // queue behind it.
  Answer slow = fakerelay::JSON(R"({"data":[{"id":"slow"}]})");
  slow.delay = 1500ms;
  relay.Set("cn", Endpoint::Models, slow);
  // Thread 0 sends one request to the slow line and the seven others send five each, which makes 1
  // + 7 * 5 = 36.
  constexpr int kThreads = 8, kEach = 5;
  std::atomic<int> ok{0};
  // Starts far above a plausible time, so that if no default request is timed the check against
  // 1500 fails.
  std::atomic<long long> fastestDefaultMs{1'000'000};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads run. The rest may be
    // references, since the joins below come before those locals go away.
    threads.emplace_back([&, t] {
      std::string line = t == 0 ? "cn" : "default";
      for (int i = 0; i < (t == 0 ? 1 : kEach); ++i) {
        auto start = Clock::now();
        auto got = client.FetchModels(ctx, base(line), kKey + std::to_string(t));
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // The size also tells the answers apart: the slow line's has one id and the relay's
        // default has two, so a mixed-up answer is not counted.
        if (got && got->size() == (t == 0 ? 1u : 2u)) ++ok;
        if (t != 0 && ms < fastestDefaultMs) fastestDefaultMs = ms;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok, 1 + (kThreads - 1) * kEach);
  // If the default requests waited for the slow one, even the fastest would take about 1500 ms.
  // Judging by the fastest tolerates single slow requests on a busy machine.
  EXPECT_LT(fastestDefaultMs, 1500);
  auto reqs = relay.Requests();
  // An exact count: a lost request and a silent retry would both change it.
  ASSERT_EQ(reqs.size(), static_cast<size_t>(1 + (kThreads - 1) * kEach));
  for (const auto& r : reqs) {
    // Each request carried its own thread's key.
    std::string auth = r.Header("Authorization");
    EXPECT_TRUE(auth.starts_with(std::string("Bearer ") + kKey)) << auth;
  }
}

}  // namespace
}  // namespace api
