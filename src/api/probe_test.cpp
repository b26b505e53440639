/*
 * Runs ProbeLine against a fake relay that is started anew for each fixture test, and checks how
 * outcomes are classified, worded and timed. A typical test sets the relay's answer for the models
 * endpoint, probes the line and compares the record. The JSON test builds its records by hand and
 * needs no relay.
 */
#include "api/probe.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/humanize.hpp"
#include "fake_relay/relay.hpp"

namespace api {
namespace {

using namespace std::chrono_literals;

// Compared whole with LineProbe::Error, so a change of wording in Humanize has to be repeated in
// these two texts.
const std::string kTimeoutText = "连接 quelto 超时。请检查网络；如果开了代理/加速器，换个节点或关掉再试。";
const std::string kUnreachableText =
    "连不上 quelto 服务器。请检查网络是否正常；如果开了代理/加速器，换个节点或关掉再试。";

class ProbeLineTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test probes a relay that did
  // not start.
  void SetUp() override { ASSERT_TRUE(relay.Start().has_value()); }

  Line cnLine() const { return Line{"cn", "国内专线", relay.BaseURL("cn")}; }

  // Five seconds is ample for a local answer; the tests that wait for a time-out pass a shorter
  // limit.
  LineProbe probe(Line line, core::Context::Clock::duration timeout = 5s) {
    return ProbeLine(client, core::Context::Background(), line, "sk-test-key", timeout);
  }

  fakerelay::Relay relay;
  Client client = New("0.1.7");
};

TEST_F(ProbeLineTest, SuccessListsTheModelsAndTimesTheCall) {
  // The ids exercise the clean-up in the decoder: " a " arrives as "a", the empty id vanishes and
  // "b" follows.
  fakerelay::Answer models = fakerelay::JSON(R"({"data":[{"id":" a "},{"id":""},{"id":"b"}]})");
  // Gives the latency a known lower bound; an immediate answer could be cut down to 0 ms and would
  // prove nothing.
  models.delay = 50ms;
  relay.Set("cn", fakerelay::Endpoint::Models, models);
  LineProbe p = probe(cnLine());
  ASSERT_TRUE(p.OK) << (p.Err() ? p.Err()->Message() : "");
  EXPECT_EQ(p.Status, 200);
  EXPECT_EQ(p.Models, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.Code, "");
  EXPECT_EQ(p.Type, "");
  EXPECT_EQ(p.Error, "");
  EXPECT_FALSE(p.Err().has_value());
  EXPECT_GE(p.LatencyMS, 50);
  // The latency differs from run to run, so the expected text is built from the measured value.
  EXPECT_EQ(p.Summary(), "国内专线 200 可用（" + std::to_string(p.LatencyMS) + "ms）");

  // A single recorded request shows that the probe does not retry or call twice on success. The
  // path shows "/v1/models" under the line's base URL, and the header shows how the key is sent.
  auto requests = relay.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/cn/v1/models");
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer sk-test-key");
}

// A key that sees no models still counts as a working line: OK depends on the fetch, not on the
// length of the list.
TEST_F(ProbeLineTest, EmptyModelListIsStillOK) {
  relay.Set("cn", fakerelay::Endpoint::Models, fakerelay::JSON(R"({"data":[]})"));
  LineProbe p = probe(cnLine());
  EXPECT_TRUE(p.OK);
  EXPECT_TRUE(p.Models.empty());
}

TEST_F(ProbeLineTest, FailuresAreClassifiedAndWorded) {
  fakerelay::Answer hang;
  hang.delivery = fakerelay::Delivery::Hang;
  fakerelay::Answer reset;
  reset.delivery = fakerelay::Delivery::Reset;

  struct Case {
    const char* name;
    fakerelay::Answer answer;
    int status;
    const char* code;
    const char* type;
    // Empty means that the expected text is the raw error's own message, so the table need not
    // repeat the decoder's wording.
    std::string error;
    const char* summary;
  };
  // The two 401 cases differ only in the type, which becomes the last word of the summary. The two
  // HTML cases differ only in status and text: 502 is a service error and keeps its number, while
  // 200 fails in decoding and is reported with status 0.
  const Case cases[] = {
      {"invalid key", fakerelay::ServiceError(401, "INVALID_API_KEY", "bad key"), 401, "INVALID_API_KEY", "",
       InvalidKeyMessage(), "国内专线 401 INVALID_API_KEY"},
      {"with a type", fakerelay::ServiceError(401, "INVALID_API_KEY", "bad key", "auth_error"), 401,
       "INVALID_API_KEY", "auth_error", InvalidKeyMessage(), "国内专线 401 INVALID_API_KEY auth_error"},
      {"line refused", fakerelay::ServiceError(403, "ACCESS_LINE_NOT_ALLOWED", "cn not allowed"), 403,
       "ACCESS_LINE_NOT_ALLOWED", "", "你的分组不能使用这条线路。（服务器提示：cn not allowed）",
       "国内专线 403 ACCESS_LINE_NOT_ALLOWED"},
      {"html error page", fakerelay::HTML("<html>bad gateway</html>", 502), 502, "", "",
       "服务器暂时不可用（502），请稍后再试。（服务器提示：<html>bad gateway</html>）", "国内专线 502"},
      {"html with 200", fakerelay::HTML("<html>login</html>", 200), 0, "", "invalid_response", "",
       "国内专线 invalid_response"},
      {"hang", hang, 0, "", "timeout", kTimeoutText, "国内专线 timeout"},
      {"reset", reset, 0, "", "network", kUnreachableText, "国内专线 network"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    relay.Set("cn", fakerelay::Endpoint::Models, c.answer);
    // The short limit is there for the hang case, which would otherwise hold the test for the
    // default 5 s.
    LineProbe p = probe(cnLine(), 300ms);
    EXPECT_FALSE(p.OK);
    EXPECT_EQ(p.Status, c.status);
    EXPECT_EQ(p.Code, c.code);
    EXPECT_EQ(p.Type, c.type);
    // Fatal, because the following check dereferences the error.
    ASSERT_TRUE(p.Err().has_value());
    // The decoding failure keeps its own text; every other failure is worded.
    EXPECT_EQ(p.Error, c.error.empty() ? p.Err()->Message() : c.error);
    EXPECT_FALSE(p.Error.empty());
    EXPECT_EQ(p.Summary(), c.summary);
    EXPECT_TRUE(p.Models.empty());
  }
}

TEST_F(ProbeLineTest, RefusedConnectionAndBadURL) {
  // A second relay is started only to obtain a well-formed local URL; once it is stopped, nothing
  // answers there and the connection fails at once instead of timing out.
  fakerelay::Relay closed;
  ASSERT_TRUE(closed.Start().has_value());
  std::string closedURL = closed.BaseURL("cn");
  closed.Stop();

  LineProbe refused = probe(Line{"default", "默认线路", closedURL});
  EXPECT_EQ(refused.Type, "network");
  EXPECT_EQ(refused.Status, 0);
  EXPECT_EQ(refused.Error, kUnreachableText);
  EXPECT_EQ(refused.Summary(), "默认线路 network");

  // A malformed address yields neither a service error nor a NetError, so it ends in the last
  // branch and keeps its own text.
  LineProbe bad = probe(Line{"default", "默认线路", "not a url"});
  EXPECT_EQ(bad.Type, "invalid_response");
  ASSERT_TRUE(bad.Err().has_value());
  EXPECT_EQ(bad.Error, bad.Err()->Message());
}

TEST_F(ProbeLineTest, GivenTimeoutBoundsTheCallAndCancelStopsIt) {
  fakerelay::Answer hang;
  hang.delivery = fakerelay::Delivery::Hang;
  relay.Set("cn", fakerelay::Endpoint::Models, hang);

  // The client's own limit is 60 s; the probe's 200 ms wins.
  LineProbe timedOut = probe(cnLine(), 200ms);
  EXPECT_EQ(timedOut.Type, "timeout");
  // The lower bound leaves 50 ms of tolerance under the 200 ms limit. The upper bound is loose for
  // slow machines but still well below the client's own limit.
  EXPECT_GE(timedOut.LatencyMS, 150);
  EXPECT_LT(timedOut.LatencyMS, 30000);
  ASSERT_TRUE(timedOut.Err().has_value());
  EXPECT_TRUE(IsTimeout(*timedOut.Err()));

  // A caller's cancellation is not a time-out.
  core::Context ctx = core::Context::Background().WithCancel();
  // Cancelled before the call, so the outcome does not depend on timing.
  ctx.Cancel();
  LineProbe canceled = ProbeLine(client, ctx, cnLine(), "sk-test-key", 5s);
  EXPECT_EQ(canceled.Type, "network");
  EXPECT_EQ(canceled.Status, 0);
}

TEST(LineProbeJsonTest, EmptyMembersAreLeftOut) {
  LineProbe ok;
  ok.Line = Line{"default", "默认线路", "https://x.test/v1"};
  ok.OK = true;
  ok.Status = 200;
  ok.LatencyMS = 83;
  // Filled although the expected JSON has no such member, which proves that the list is not
  // written.
  ok.Models = {"gpt-5"};
  EXPECT_EQ(nlohmann::json(ok), nlohmann::json::parse(R"({"line":{"key":"default","name":"默认线路",
      "base_url":"https://x.test/v1"},"ok":true,"status":200,"latency_ms":83})"));

  // Status stays 0 and Code empty, so both are absent, while "ok" and "latency_ms" appear even as
  // false and 0.
  LineProbe failed;
  failed.Line = ok.Line;
  failed.Type = "timeout";
  failed.Error = "e";
  EXPECT_EQ(nlohmann::json(failed), nlohmann::json::parse(R"({"line":{"key":"default","name":"默认线路",
      "base_url":"https://x.test/v1"},"ok":false,"type":"timeout","error":"e","latency_ms":0})"));
}

}  // namespace
}  // namespace api
