/*
 * Runs Identify through a real api::Client against a fake relay that plays both access lines. The
 * fixture starts the relay and points the two base URLs at it; each test then replaces the answers
 * it cares about and checks the resulting identity or error. Answers that a test does not set stay
 * as the relay provides them, and an answer once set remains in force for later calls within the
 * same test.
 */
#include "setup/identify.hpp"

#include <gtest/gtest.h>

#include "core/text.hpp"
#include "fake_relay/relay.hpp"

namespace setup {
namespace {

using namespace std::chrono_literals;
using fakerelay::Endpoint;

constexpr const char* kKey = "sk-test-identify-0123456789";

class IdentifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test continues without a
    // relay. The base URLs below are read only after this start.
    ASSERT_TRUE(relay.Start().has_value());
    client = api::New("0.1.7");
    lines = DefaultLines();
    // Only the addresses change; the line keys stay "default" and "cn", which the selection and
    // the line options depend on.
    lines.Default.BaseURL = relay.BaseURL("default");
    lines.CN.BaseURL = relay.BaseURL("cn");
    lines.DefaultTimeout = 2s;
    lines.CNTimeout = 2s;
    // Once one line answers OK, the other has 100 ms left before it is cut short, so a test that
    // needs both lines must have both answer quickly.
    lines.Grace = 100ms;
  }

  // Turns "a,b" into {"data":[{"id":"a"},{"id":"b"}]}. The ids are inserted unescaped, so they
  // must not contain quotes or backslashes, and a comma always separates two ids.
  void models(std::string_view line, std::string ids) {
    std::string body = R"({"data":[)";
    bool first = true;
    for (const auto& id : core::Split(ids, ",")) {
      if (!first) body += ",";
      body += R"({"id":")" + id + R"("})";
      first = false;
    }
    relay.Set(line, Endpoint::Models, fakerelay::JSON(body + "]}"));
  }

  void usage(std::string_view line, std::string body) {
    relay.Set(line, Endpoint::Usage, fakerelay::JSON(body));
  }

  // For tests that expect success. It uses EXPECT because the fatal ASSERT macros cannot be used
  // in a function that returns a value; value_or then hands back an empty identity instead of
  // dereferencing a missing one. The error's message is read only if the first check fails.
  Identity identify() {
    auto out = Identify(core::Context::Background(), client, kKey, lines);
    EXPECT_FALSE(out.error.has_value()) << out.error->Message();
    EXPECT_TRUE(out.identity.has_value());
    return out.identity.value_or(Identity{});
  }

  fakerelay::Relay relay;
  api::Client client;
  Lines lines;
};

// Sets no answers, so it relies on the relay's initial ones, whose usage answer states the
// platform "openai".
TEST_F(IdentifyTest, ServerPlatformDecidesAndDefaultLineIsSelected) {
  auto id = identify();
  EXPECT_EQ(id.Selected, "default");
  EXPECT_EQ(id.Platform, "openai");
  EXPECT_TRUE(id.Confident);
  EXPECT_TRUE(id.PlatformFromServer);
  EXPECT_EQ(id.Clients, std::vector<std::string>{"codex"});
  EXPECT_TRUE(id.Warnings.empty());
  ASSERT_TRUE(id.Usage.has_value());
  EXPECT_EQ(id.Probes.size(), 2u);
  EXPECT_EQ(id.Lines.size(), 2u);
  std::string basis = id.InferenceBasis();
  EXPECT_NE(basis.find("（服务端返回）"), std::string::npos) << basis;
}

// The stated "OpenAI" differs from the accepted spelling in case only, yet is ignored. One gpt and
// one claude model then infer "composite" without confidence, which leaves no client to configure.
TEST_F(IdentifyTest, UnknownServerPlatformLeavesTheInferenceStanding) {
  for (auto line : {"default", "cn"}) {
    models(line, "gpt-5,claude-sonnet-4-6");
    usage(line, R"({"platform":"OpenAI","remaining":0})");
  }
  auto id = identify();
  EXPECT_EQ(id.Platform, "composite");
  EXPECT_FALSE(id.Confident);
  EXPECT_FALSE(id.PlatformFromServer);
  EXPECT_TRUE(id.Clients.empty());
  EXPECT_EQ(id.UnsupportedReason, kUnsupportedGroup);
  EXPECT_EQ(id.Warnings, std::vector<std::string>{"账户余额/额度为 0，配置可以写入，但使用前需要先充值"});
}

// Covers the two neighbours of zero: a tiny positive remainder, and an answer that has no
// remaining amount at all.
TEST_F(IdentifyTest, ZeroBalanceWarningOnlyForExactlyZero) {
  for (const char* body : {R"({"remaining":0.001})", R"({"planName":"x"})"}) {
    usage("default", body);
    EXPECT_TRUE(identify().Warnings.empty()) << body;
  }
}

// The default line's model list still works, so its usage is asked for first and fails with 500;
// the domestic answer then supplies the platform. One allowed client, "claude_code", opens both
// "claude" and "desktop".
TEST_F(IdentifyTest, UsageComesFromTheNextLineWhenTheFirstFails) {
  relay.Set("default", Endpoint::Usage, fakerelay::Text("oops", 500));
  usage("cn", R"({"platform":"anthropic","client_support":{"allowed_clients":["claude_code"]}})");
  auto id = identify();
  EXPECT_EQ(id.Platform, "anthropic");
  EXPECT_EQ(id.Clients, (std::vector<std::string>{"claude", "desktop"}));
}

// The 403 on the model list alone disqualifies the default line, so its usage endpoint is not
// consulted and the models come from the domestic line.
TEST_F(IdentifyTest, DomesticOnlyKeySelectsTheDomesticLine) {
  relay.Set("default", Endpoint::Models,
            fakerelay::ServiceError(403, "ACCESS_LINE_NOT_ALLOWED", "line not allowed"));
  models("cn", "claude-sonnet-4-6,claude-opus-4-6");
  // States no platform, so the two claude models have to decide it, which they do with confidence.
  usage("cn", R"({"remaining":3})");
  auto id = identify();
  EXPECT_EQ(id.Selected, "cn");
  EXPECT_EQ(id.Platform, "anthropic");
  EXPECT_TRUE(id.Confident);
  EXPECT_FALSE(id.PlatformFromServer);
  EXPECT_EQ(id.Models, (std::vector<std::string>{"claude-sonnet-4-6", "claude-opus-4-6"}));
  auto pick = id.PickLine(id.Selected);
  ASSERT_TRUE(pick.has_value());
  EXPECT_EQ(pick->Line.Key, "cn");
  ASSERT_EQ(id.Lines.size(), 2u);
  // This usage answer has no line list, so the denied state can come only from the probe's error
  // code.
  EXPECT_EQ(id.Lines[0].State, kLineDenied);
}

TEST_F(IdentifyTest, GeminiGroupPicksChatModelsOrRefusesEveryClient) {
  models("default", "gemini-2.5-flash,gemini-2.5-pro,imagen-4");
  usage("default", R"({"platform":"gemini"})");
  auto id = identify();
  EXPECT_EQ(id.GeminiModels, (std::vector<std::string>{"gemini-2.5-flash", "gemini-2.5-pro"}));
  EXPECT_EQ(id.GeminiDefault, "gemini-2.5-pro");
  EXPECT_EQ(id.Clients.size(), 4u);

  // The usage answer set above still says "gemini"; only the models change. With no chat model
  // left, the client list must go from four entries to none.
  models("default", "imagen-4,text-embedding-004");
  auto none = identify();
  EXPECT_TRUE(none.Clients.empty());
  EXPECT_EQ(none.UnsupportedReason, kNoGeminiChatModel);
}

// Checks which line's error is reported. Only the first case wants the domestic one: there the
// default line is merely not allowed, while the domestic line got a different complaint.
TEST_F(IdentifyTest, BothLinesFailing) {
  struct Case {
    const char* name;
    fakerelay::Answer def, cn;
    bool wantDomestic;
  } cases[] = {
      {"default not allowed, domestic rejects the key",
       fakerelay::ServiceError(403, "ACCESS_LINE_NOT_ALLOWED", "no"),
       fakerelay::ServiceError(401, "INVALID_API_KEY", "bad key"), true},
      {"both not allowed", fakerelay::ServiceError(403, "ACCESS_LINE_NOT_ALLOWED", "no"),
       fakerelay::ServiceError(403, "ACCESS_LINE_NOT_ALLOWED", "no"), false},
      {"both server errors", fakerelay::Text("down", 502), fakerelay::HTML("<html>bad</html>", 503), false},
  };
  for (auto& c : cases) {
    relay.Set("default", Endpoint::Models, c.def);
    relay.Set("cn", Endpoint::Models, c.cn);
    auto out = Identify(core::Context::Background(), client, kKey, lines);
    ASSERT_TRUE(out.error.has_value()) << c.name;
    ASSERT_TRUE(out.identity.has_value()) << c.name;
    const auto& probes = out.identity->Probes;
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(out.error->Message(), c.wantDomestic ? probes[1].Error : probes[0].Error) << c.name;
    // The relay's text is just "bad key", so finding "sk-" shows that the message is more than the
    // raw answer passed on.
    if (c.wantDomestic) {
      EXPECT_NE(out.error->Message().find("sk-"), std::string::npos) << out.error->Message();
    }
    const auto* detail = out.error->As<IdentifyError>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->Message, out.error->Message());
    EXPECT_EQ(detail->Probes.size(), 2u);
    // Identify returns before building line options when both probes fail, so only the probes are
    // filled in.
    EXPECT_TRUE(out.identity->Lines.empty());
  }
}

// Neither line answers OK, so the grace period never starts and each probe ends by its own 150 ms
// limit. Without a domestic answer, the default line's error is the one reported.
TEST_F(IdentifyTest, BothLinesTimingOutGiveTheDefaultLinesSentence) {
  lines.DefaultTimeout = 150ms;
  lines.CNTimeout = 150ms;
  fakerelay::Answer hang;
  hang.delivery = fakerelay::Delivery::Hang;
  relay.Set("default", Endpoint::Models, hang);
  relay.Set("cn", Endpoint::Models, hang);
  auto out = Identify(core::Context::Background(), client, kKey, lines);
  ASSERT_TRUE(out.error.has_value());
  EXPECT_EQ(out.identity->Probes[0].Type, "timeout");
  EXPECT_EQ(out.error->Message(), out.identity->Probes[0].Error);
  EXPECT_FALSE(out.error->Message().empty());
}

TEST_F(IdentifyTest, EmptyKeyFailsAtOnceWithoutIdentity) {
  auto out = Identify(core::Context::Background(), client, "", lines);
  ASSERT_TRUE(out.error.has_value());
  EXPECT_EQ(out.error->Message(), "请先粘贴 Key");
  EXPECT_FALSE(out.identity.has_value());
  // No recorded request proves that the empty key is rejected before any probing.
  EXPECT_TRUE(relay.Requests().empty());
}

}  // namespace
}  // namespace setup
