/*
 * Runs Prepare against a fake relay and a temporary home, and looks at the error text, the
 * outputs, the planned changes and the requests the relay received. The fixture's choice() gives a
 * valid base that a test then bends in one respect. The request log is what separates a choice
 * refused early from one refused after a download, and a given catalog from a fetched one.
 */
#include "setup/prepare.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>
#include <set>

#include "clients/table.hpp"
#include "fake_relay/relay.hpp"
#include "testsupport/temp_dir.hpp"

namespace setup {
namespace {

using fakerelay::Endpoint;
constexpr const char* kKey = "sk-prepare-test-0123456789";

class PrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps googletest from running the test body, so no test works against a
    // relay that did not start.
    ASSERT_TRUE(relay.Start().has_value());
    client = api::New("0.1.7");
    // Plans are made for the temporary directory, not for the home of whoever runs the tests.
    env.Home = home.Str();
  }

  // Leaves Catalog and both Gemini fields unset: a Codex pick then downloads, and a Gemini CLI
  // pick needs a model from the test.
  Choice choice(std::string platform, std::vector<std::string> clients) {
    Choice c;
    c.Key = kKey;
    c.Platform = std::move(platform);
    c.BaseURL = relay.BaseURL("default");
    c.Clients = std::move(clients);
    c.Onboarding = true;
    return c;
  }

  core::Result<Prepared> prepare(const Choice& c) {
    return Prepare(core::Context::Background(), &client, env, c);
  }

  // An unexpected success becomes a text too, so it shows up as a readable mismatch instead of an
  // access to a missing error.
  std::string errorOf(const Choice& c) {
    auto p = prepare(c);
    return p ? std::string("(no error)") : p.error().Message();
  }

  fakerelay::Relay relay;
  api::Client client;
  testsupport::TempDir home;
  apply::Env env;
};

TEST_F(PrepareTest, ChoiceChecksComeBeforeAnyRequest) {
  const std::string unsupported = "这个 Key 所在的分组暂不支持一键配置，请联系客服";
  // For models, nullopt means the list is unknown and an empty vector means it is known to hold
  // nothing; the two lead to different checks.
  auto gem = [&](std::string model, std::optional<std::vector<std::string>> models,
                 std::vector<std::string> clients = {"gemini"}) {
    Choice c = choice("gemini", std::move(clients));
    c.GeminiModel = std::move(model);
    c.GeminiModels = std::move(models);
    return c;
  };
  // Where a choice breaks two rules, the expected text fixes which is tested first: grok without
  // clients must fail on the platform.
  struct Case {
    const char* name;
    Choice c;
    std::string want;
  } cases[] = {
      {"client outside the group", choice("openai", {"codex", "claude"}), unsupported},
      {"unsupported platform first", choice("grok", {}), unsupported},
      {"no client", choice("anthropic", {}), "请至少选择一个要配置的客户端"},
      {"blank model", gem("  ", std::nullopt), "请选择 Gemini CLI 的默认模型"},
      {"model outside the key's list", gem("gemini-4-pro", std::vector<std::string>{"gemini-4-neon"}),
       "模型 gemini-4-pro 不在这个 Key 可用的模型里，请重新选择"},
      {"empty chat list", gem("gemini-2.5-pro", std::vector<std::string>{}),
       "这个 Key 所在的分组没有可用于对话的模型，不能配置 Gemini CLI"},
      {"offline image model", gem("imagen-4", std::nullopt), "imagen-4 不是能用于对话的 Gemini 模型"},
      {"offline non-Gemini model", gem("gpt-5", std::nullopt, {"pi"}), "gpt-5 不是能用于对话的 Gemini 模型"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.c), c.want) << c.name;
  // The first case picks Codex without a catalog, so it would have left a request here if its
  // clients were checked after generation.
  EXPECT_TRUE(relay.Requests().empty());
}

TEST_F(PrepareTest, GeminiCLINeedsHTTPSOrLoopback) {
  Choice c = choice("gemini", {"gemini"});
  c.GeminiModel = "gemini-2.5-pro";
  c.BaseURL = "http://relay.example.test/v1";
  // The message names the gateway root, hence the missing /v1.
  EXPECT_EQ(errorOf(c), "Gemini CLI 要求接入地址以 https:// 开头：http://relay.example.test");
  for (const char* ok :
       {"http://localhost:8080/v1", "http://127.0.0.1:9/v1", "https://relay.example.test/v1"}) {
    c.BaseURL = ok;
    auto p = prepare(c);
    // The streamed text is evaluated only when the expectation fails, so error() is not called on
    // a success.
    EXPECT_TRUE(p.has_value()) << ok << ": " << p.error().Message();
  }
}

TEST_F(PrepareTest, AntigravityAloneSkipsTheGeminiModelChecks) {
  // GeminiModel stays empty, which checkGeminiChoice would refuse; success shows that it was not
  // called.
  Choice c = choice("gemini", {"antigravity"});
  auto p = prepare(c);
  ASSERT_TRUE(p.has_value()) << p.error().Message();
  EXPECT_NE(p->Output<gen::AntigravityOutput>(), nullptr);
  EXPECT_EQ(p->Output<gen::GeminiOutput>(), nullptr);
  EXPECT_EQ(p->Changes.size(), 2u);
}

// Every client a group offers has a generator; the outputs come in the
// table's order (the alternatives of apply::Output), whatever the user's order.
TEST_F(PrepareTest, EveryOfferedClientIsGeneratedInTheTablesOrder) {
  for (const char* group : {"openai", "anthropic", "gemini"}) {
    std::vector<std::string> picked = clients::ForGroup(group);
    // The picks go in against the table's order, so outputs that merely followed the user would be
    // caught below.
    std::ranges::reverse(picked);
    Choice c = choice(group, picked);
    c.GeminiModel = "gemini-2.5-pro";
    auto p = prepare(c);
    ASSERT_TRUE(p.has_value()) << group << ": " << p.error().Message();
    EXPECT_EQ(p->Outputs.size(), picked.size()) << group;
    auto alternative = [](const apply::Output& o) { return o.index(); };
    // Looks for a neighbouring pair whose index does not rise. Indexes 0, 2, 3 have none and give
    // end(); 0, 2, 2 or 2, 0 would be found, so this rules out duplicates as well as a wrong
    // order.
    EXPECT_EQ(std::ranges::adjacent_find(p->Outputs, std::ranges::greater_equal{}, alternative),
              p->Outputs.end())
        << group;
    std::set<std::string> planned;
    for (const auto& change : p->Changes) planned.insert(change.Client);
    // Equal sets mean each picked client has at least one change and no other client has any.
    EXPECT_EQ(planned, std::set<std::string>(picked.begin(), picked.end())) << group;
  }
}

TEST_F(PrepareTest, CodexCatalogIsDownloadedAndPlanned) {
  auto p = prepare(choice("openai", {"codex"}));
  ASSERT_TRUE(p.has_value()) << p.error().Message();
  ASSERT_TRUE(p->CodexCatalog.has_value());
  EXPECT_EQ(p->CodexCatalog->Slugs(), std::vector<std::string>{"gpt-5.1-codex"});
  ASSERT_NE(p->Output<gen::CodexOutput>(), nullptr);
  EXPECT_EQ(p->Changes.size(), 3u);
  auto reqs = relay.Requests();
  // One download serves both the generated output and the catalog kept in the result.
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].query, "client_version=0.169.1");
}

TEST_F(PrepareTest, CatalogWithoutModelsIsRefused) {
  struct Case {
    const char* body;
    std::string want;
  } bad[] = {
      {R"({"data":[]})", "获取 Codex 模型目录失败：服务器返回的格式不对，请稍后再试"},
      {R"({"models":[]})", "获取 Codex 模型目录失败：服务器返回的格式不对，请稍后再试"},
      {R"({"models":[{"display_name":"no slug"}]})",
       "获取 Codex 模型目录失败：服务器返回的格式不对，请稍后再试"},
  };
  // A missing model list, an empty one and an entry without a slug all end in the same message.
  for (const auto& c : bad) {
    relay.Set("default", Endpoint::Catalog, fakerelay::JSON(c.body));
    EXPECT_EQ(errorOf(choice("openai", {"codex"})), c.want) << c.body;
  }
  relay.Set("default", Endpoint::Catalog, fakerelay::ServiceError(401, "INVALID_API_KEY", "bad"));
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the sentence free.
  EXPECT_EQ(errorOf(choice("openai", {"codex"})).rfind("获取 Codex 模型目录失败：Key 无效。", 0), 0u);

  Choice given = choice("openai", {"codex"});
  // This body parses, so the refusal comes from the model count and not from the parser.
  given.Catalog = *gen::ParseCatalogResponse(R"({"models":[]})");
  // Drops the downloads of the cases above, so that the empty log speaks for the given catalog
  // alone.
  relay.ClearRequests();
  EXPECT_EQ(errorOf(given), "Codex 模型目录里没有可用的模型");
  EXPECT_TRUE(relay.Requests().empty());
}

TEST_F(PrepareTest, GivenCatalogMeansNoDownloadAndWorksWithoutAClient) {
  Choice c = choice("openai", {"codex"});
  c.Catalog = *gen::ParseCatalogResponse(R"({"models":[{"slug":"gpt-5.1-codex"}]})");
  // Calls Prepare directly because the fixture's prepare() passes its own client; null shows that
  // none is needed.
  auto p = Prepare(core::Context::Background(), nullptr, env, c);
  ASSERT_TRUE(p.has_value()) << p.error().Message();
  EXPECT_TRUE(relay.Requests().empty());
  EXPECT_EQ(p->Output<gen::CodexOutput>()->Model, "gpt-5.1-codex");
}

TEST_F(PrepareTest, PiGetsTheWholeChatListAndThePickedModel) {
  Choice c = choice("gemini", {"pi"});
  // The pick is the second entry of the list, so a generator that took the first one would fail
  // the last expectation.
  c.GeminiModel = "gemini-2.5-flash";
  c.GeminiModels = std::vector<std::string>{"gemini-2.5-pro", "gemini-2.5-flash"};
  auto p = prepare(c);
  ASSERT_TRUE(p.has_value()) << p.error().Message();
  ASSERT_NE(p->Output<gen::PiOutput>(), nullptr);
  EXPECT_EQ(p->Output<gen::PiOutput>()->Provider.Models.size(), 2u);
  EXPECT_NE(p->Output<gen::PiOutput>()->Model.find("gemini-2.5-flash"), std::string::npos);
}

}  // namespace
}  // namespace setup
