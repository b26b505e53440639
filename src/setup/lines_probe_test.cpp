/*
 * Runs ProbeLines against a fake relay that serves both lines, and checks what each position of
 * the result holds. A test sets an answer per line, such as a model list, a delay, a hang or a
 * reset, and may shorten the fixture's time-outs before probing. The timing decides which path is
 * taken: a success starts the grace period, a failure does not, and the caller can cancel both.
 * Latency bounds then tell a line cut by the grace from one that ran to its own deadline.
 */
#include <gtest/gtest.h>

#include "api/errors.hpp"
#include "api/humanize.hpp"
#include "fake_relay/relay.hpp"
#include "setup/lines.hpp"

namespace setup {
namespace {

using namespace std::chrono_literals;

const std::string kTimeoutText = "连接 quelto 超时。请检查网络；如果开了代理/加速器，换个节点或关掉再试。";
const std::string kUnreachableText =
    "连不上 quelto 服务器。请检查网络是否正常；如果开了代理/加速器，换个节点或关掉再试。";

// Leaves the request without an answer, so it ends only by time-out or cancellation.
fakerelay::Answer hang() {
  fakerelay::Answer a;
  a.delivery = fakerelay::Delivery::Hang;
  return a;
}

fakerelay::Answer reset() {
  fakerelay::Answer a;
  a.delivery = fakerelay::Delivery::Reset;
  return a;
}

fakerelay::Answer late(fakerelay::Answer a, std::chrono::milliseconds delay) {
  a.delay = delay;
  return a;
}

fakerelay::Answer models() {
  return fakerelay::JSON(R"({"data":[{"id":"gpt-5"}]})");
}

// Both lines on one relay, with time-outs short enough for tests.
class ProbeLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(relay.Start().has_value());
    lines.Default = api::Line{"default", "默认线路", relay.BaseURL("default")};
    lines.CN = api::Line{"cn", "国内专线", relay.BaseURL("cn")};
    lines.DefaultTimeout = 3s;
    lines.CNTimeout = 2s;
    // Longer than the 30 and 40 ms delays that must be kept, and far below both time-outs, so a
    // cut can be told from a deadline.
    lines.Grace = 150ms;
  }

  // Passes the fixture's lines as they are at this moment, so a test must change time-outs or the
  // grace before calling.
  std::array<api::LineProbe, 2> run(fakerelay::Answer defaultAnswer, fakerelay::Answer cnAnswer) {
    relay.Set("default", fakerelay::Endpoint::Models, std::move(defaultAnswer));
    relay.Set("cn", fakerelay::Endpoint::Models, std::move(cnAnswer));
    return ProbeLines(core::Context::Background(), client, "sk-test-key", lines);
  }

  fakerelay::Relay relay;
  api::Client client = api::New("0.1.7");
  Lines lines;
};

// The cut-short line: no HTTP answer, reported as a time-out although the
// request itself ended by cancellation.
void expectCutShort(const api::LineProbe& p, const Lines& lines) {
  EXPECT_FALSE(p.OK);
  EXPECT_EQ(p.Status, 0);
  EXPECT_EQ(p.Type, "timeout");
  EXPECT_EQ(p.Error, kTimeoutText);
  ASSERT_TRUE(p.Err().has_value());
  // ProbeLines rewrites only the type and the sentence; the underlying error still says cancelled.
  EXPECT_TRUE(p.Err()->Is(core::ErrCanceled())) << p.Err()->Message();
  // The timer starts at the other line's success, so the cut line has been running for at least
  // the grace.
  EXPECT_GE(p.LatencyMS, std::chrono::duration_cast<std::chrono::milliseconds>(lines.Grace).count());
}

TEST_F(ProbeLinesTest, BothLinesAnswer) {
  auto probes = run(models(), late(models(), 30ms));
  EXPECT_EQ(probes[0].Line.Key, "default");
  EXPECT_EQ(probes[1].Line.Key, "cn");
  EXPECT_TRUE(probes[0].OK);
  EXPECT_TRUE(probes[1].OK);
  EXPECT_EQ(probes[1].Models, (std::vector<std::string>{"gpt-5"}));
}

// Success at about 50 ms plus 150 ms of grace ends the other line near 200 ms, against a time-out
// of 2 s.
TEST_F(ProbeLinesTest, HangingDomesticLineIsCutAfterTheGrace) {
  auto probes = run(late(models(), 50ms), hang());
  EXPECT_TRUE(probes[0].OK);
  expectCutShort(probes[1], lines);
  // Cut at the grace, long before its own time-out.
  EXPECT_LT(probes[1].LatencyMS,
            std::chrono::duration_cast<std::chrono::milliseconds>(lines.CNTimeout).count());
}

TEST_F(ProbeLinesTest, HangingDefaultLineIsCutWhenTheDomesticLineAnswersFirst) {
  auto probes = run(hang(), models());
  expectCutShort(probes[0], lines);
  EXPECT_TRUE(probes[1].OK);
  EXPECT_EQ(probes[0].Line.Key, "default");  // positions do not follow arrival
}

// A refusal at about 40 ms beats the 150 ms grace, so its status, code and server text must come
// through.
TEST_F(ProbeLinesTest, SlowAnswerWithinTheGraceIsKept) {
  auto probes = run(models(), late(fakerelay::ServiceError(403, "ACCESS_LINE_NOT_ALLOWED", "no"), 40ms));
  EXPECT_TRUE(probes[0].OK);
  EXPECT_EQ(probes[1].Status, 403);
  EXPECT_EQ(probes[1].Code, "ACCESS_LINE_NOT_ALLOWED");
  EXPECT_EQ(probes[1].Error, "你的分组不能使用这条线路。（服务器提示：no）");
}

TEST_F(ProbeLinesTest, FailureFirstGivesNoGrace) {
  lines.CNTimeout = 400ms;
  // The reset arrives first and is no success, so no timer is started and the hang lasts the full
  // 400 ms.
  auto probes = run(reset(), hang());
  EXPECT_EQ(probes[0].Type, "network");
  EXPECT_EQ(probes[0].Error, kUnreachableText);
  // The domestic line ran to its own deadline: a real time-out, not a cut.
  EXPECT_EQ(probes[1].Type, "timeout");
  EXPECT_EQ(probes[1].Error, kTimeoutText);
  ASSERT_TRUE(probes[1].Err().has_value());
  EXPECT_TRUE(api::IsTimeout(*probes[1].Err()));
  EXPECT_FALSE(probes[1].Err()->Is(core::ErrCanceled()));
  EXPECT_GE(probes[1].LatencyMS, 350);
}

TEST_F(ProbeLinesTest, ZeroGraceWaitsForTheOtherLine) {
  // With a zero grace ProbeLines creates no timer, even after a success.
  lines.Grace = 0ms;
  lines.CNTimeout = 300ms;
  auto probes = run(models(), hang());
  EXPECT_TRUE(probes[0].OK);
  EXPECT_EQ(probes[1].Type, "timeout");
  ASSERT_TRUE(probes[1].Err().has_value());
  EXPECT_FALSE(probes[1].Err()->Is(core::ErrCanceled()));
  EXPECT_GE(probes[1].LatencyMS, 250);
}

TEST_F(ProbeLinesTest, BothLinesFailing) {
  // No line succeeds here, so nothing is cut and a hang costs its whole time-out; short values
  // keep the table quick.
  lines.DefaultTimeout = 300ms;
  lines.CNTimeout = 200ms;
  struct Case {
    const char* name;
    fakerelay::Answer defaultAnswer, cnAnswer;
    const char* defaultType;
    const char* cnType;
    int defaultStatus, cnStatus;
    std::string defaultError, cnError;
  };
  const std::string invalidKey = api::InvalidKeyMessage();
  const Case cases[] = {
      {"both time out", hang(), hang(), "timeout", "timeout", 0, 0, kTimeoutText, kTimeoutText},
      {"both unreachable", reset(), reset(), "network", "network", 0, 0, kUnreachableText, kUnreachableText},
      {"service errors", fakerelay::ServiceError(403, "ACCESS_LINE_NOT_ALLOWED", "你的分组不能使用这条线路"),
       fakerelay::ServiceError(401, "INVALID_API_KEY", "bad key"), "", "", 403, 401,
       "你的分组不能使用这条线路。", invalidKey},
      {"server down and garbage", fakerelay::HTML("<h1>down</h1>", 503), fakerelay::Text("not json", 200), "",
       "invalid_response", 503, 0, "服务器暂时不可用（503），请稍后再试。（服务器提示：<h1>down</h1>）", ""},
      {"late failure, then hang", late(reset(), 50ms), hang(), "network", "timeout", 0, 0, kUnreachableText,
       kTimeoutText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto probes = run(c.defaultAnswer, c.cnAnswer);
    EXPECT_FALSE(probes[0].OK);
    EXPECT_FALSE(probes[1].OK);
    EXPECT_EQ(probes[0].Type, c.defaultType);
    EXPECT_EQ(probes[1].Type, c.cnType);
    EXPECT_EQ(probes[0].Status, c.defaultStatus);
    EXPECT_EQ(probes[1].Status, c.cnStatus);
    EXPECT_EQ(probes[0].Error, c.defaultError);
    // A 200 that is not the expected JSON keeps the decoder's text.
    if (c.cnError.empty()) {
      ASSERT_TRUE(probes[1].Err().has_value());
      EXPECT_EQ(probes[1].Error, probes[1].Err()->Message());
      EXPECT_TRUE(probes[1].Error.starts_with("响应不是预期的 JSON：")) << probes[1].Error;
    } else {
      EXPECT_EQ(probes[1].Error, c.cnError);
    }
  }
}

TEST_F(ProbeLinesTest, CallerCancellationEndsBothProbes) {
  // The test calls ProbeLines itself because run() passes a background context that could not be
  // cancelled from here.
  relay.Set("default", fakerelay::Endpoint::Models, hang());
  relay.Set("cn", fakerelay::Endpoint::Models, hang());
  lines.DefaultTimeout = 30s;
  lines.CNTimeout = 30s;
  core::Context ctx = core::Context::Background().WithCancel();
  std::thread canceller([&] {
    std::this_thread::sleep_for(100ms);
    ctx.Cancel();
  });
  auto probes = ProbeLines(ctx, client, "sk-test-key", lines);
  // The thread uses ctx by reference, so it must end before ctx goes away; destroying a joinable
  // thread would also end the program.
  canceller.join();
  // Neither probe succeeded, so the cut-short flags stay false and the type is left as the probe
  // reported it.
  for (const api::LineProbe& p : probes) {
    EXPECT_FALSE(p.OK);
    EXPECT_EQ(p.Type, "network");  // a cancellation is not a time-out
    EXPECT_LT(p.LatencyMS, 30000);
  }
}

}  // namespace
}  // namespace setup
