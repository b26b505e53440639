// The system HTTP transport against the fake relay on loopback.
#include <gtest/gtest.h>

#include "core/text.hpp"
#include "fake_relay/relay.hpp"
#include "platform/http.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Gives each test its own relay, transport and context. The transport is bounded at 10 s and the
// context at 20 s, so an answer that never comes ends as a failed request and not as a hanging
// test.
class HttpTransportTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a relay
  // that did not start.
  void SetUp() override { ASSERT_TRUE(relay.Start()); }

  HttpRequest request(std::string_view line = "default") const {
    HttpRequest r;
    r.url = relay.BaseURL(line) + "/models";
    return r;
  }

  fakerelay::Relay relay;
  std::shared_ptr<HttpTransport> http = NewSystemHttpTransport(10s);
  core::Context ctx = core::Context::Background().WithTimeout(20s);
};

TEST_F(HttpTransportTest, SendsHeadersInTheGivenOrderAndReturnsAnyStatus) {
  // 410 is an HTTP error status, yet Do must return it as a normal response with its body.
  relay.Set("default", fakerelay::Endpoint::Models, fakerelay::Text("gone", 410));
  HttpRequest r = request();
  // Deliberately not in alphabetical order, so a transport that sorted the headers would fail.
  // User-Agent is included as a header that an HTTP library may also set by itself.
  r.headers = {{"X-Zeta", "1"}, {"Accept", "text/plain"}, {"X-Alpha", "2"}, {"User-Agent", "t/1"}};
  auto resp = http->Do(ctx, r);
  ASSERT_TRUE(resp) << resp.error().Message();
  EXPECT_EQ(resp->status, 410);
  EXPECT_EQ(resp->body, "gone");
  EXPECT_FALSE(resp->truncated);

  // The transport may add its own headers (Host, Connection) around ours;
  // ours keep their order and are not doubled.
  const std::vector<fakerelay::Request> seen = relay.Requests();
  ASSERT_EQ(seen.size(), 1u);
  // Keeps the received headers whose names match ours, ignoring case. A header sent twice would be
  // collected twice and make the count differ from the 4 that were given.
  std::vector<std::pair<std::string, std::string>> ours;
  for (const auto& [n, v] : seen[0].headers) {
    for (const HttpHeader& h : r.headers) {
      if (core::EqualFoldASCII(n, h.name)) ours.emplace_back(n, v);
    }
  }
  // A dump of everything received, shown only if the count is wrong.
  std::string all;
  for (const auto& [n, v] : seen[0].headers) all += n + ": " + v + "\n";
  ASSERT_EQ(ours.size(), r.headers.size()) << all;
  for (size_t i = 0; i < r.headers.size(); ++i) {
    EXPECT_EQ(ours[i].first, r.headers[i].name);
    EXPECT_EQ(ours[i].second, r.headers[i].value);
  }
}

TEST_F(HttpTransportTest, BodyIsKeptUpToTheBoundExactly) {
  const std::string body(1000, 'b');
  relay.Set("default", fakerelay::Endpoint::Models, fakerelay::Text(body, 200));
  struct Case {
    size_t maxBody;
    size_t want;
    bool truncated;
  };
  // The body has 1000 bytes: a bound of 1000 keeps it whole and must not report truncation, 999
  // loses one byte and must. With a bound of 0 the body is empty but still counts as truncated.
  for (Case c : {Case{999, 999, true}, Case{1000, 1000, false}, Case{1, 1, true}, Case{0, 0, true}}) {
    HttpRequest r = request();
    r.maxBody = c.maxBody;
    auto resp = http->Do(ctx, r);
    ASSERT_TRUE(resp) << resp.error().Message();
    EXPECT_EQ(resp->body, body.substr(0, c.want)) << c.maxBody;
    EXPECT_EQ(resp->truncated, c.truncated) << c.maxBody;
  }
}

TEST_F(HttpTransportTest, ZeroTimeoutMeansOnlyTheCallersDeadline) {
  fakerelay::Answer late = fakerelay::JSON("{}");
  // Long enough that a zero taken literally, as a limit of 0 ms, would run out before the answer
  // arrives.
  late.delay = 300ms;
  relay.Set("default", fakerelay::Endpoint::Models, late);
  auto unbounded = NewSystemHttpTransport(0ms);
  // Uses a plain background context instead of the fixture's `ctx`, so its 20 s deadline plays no
  // part.
  auto resp = unbounded->Do(core::Context::Background(), request());
  ASSERT_TRUE(resp) << resp.error().Message();
  EXPECT_EQ(resp->body, "{}");
}

}  // namespace
}  // namespace platform
