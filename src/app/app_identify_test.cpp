/*
 * Checks what the App answers up to and including identification: its start-up information, the
 * clipboard and browser calls, and the view and step log that Identify leaves behind. Each test
 * sets the fake relay, clipboard or home first and then calls f.A(), which builds the App once
 * from those settings. An identification probes the two service lines, and the view's platform,
 * clients and balance are compared with what the relay was told to answer. Several tests go on to
 * call Prepare, because its error shows whether the App still holds a usable identity.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "app/app_fixture_test.hpp"
#include "app/operations.hpp"
#include "clients/table.hpp"

namespace app {
namespace {

using ::testing::ElementsAre;
using testing::Fixture;
using ::testing::IsEmpty;
using testing::kKey;
using testing::stepOutline;

TEST(AppInit, AnswersWithoutIdentification) {
  Fixture f;
  f.Start();
  // The blanks, quotes and "Bearer " around the key must all be gone from clipboardKey, which is
  // expected to equal the bare key.
  f.clipboard = "  \"Bearer " + std::string(kKey) + "\"\n";
  InitInfo info = f.A().Init();
  EXPECT_EQ(info.version, "0.1.7");
  EXPECT_EQ(info.keysPageURL, "https://quelto.com/keys");
  EXPECT_EQ(info.clients.size(), clients::All().size()) << "every client's record for the page";
  EXPECT_EQ(info.clipboardKey, kKey);
  EXPECT_FALSE(info.hasBackup);
  EXPECT_EQ(info.homeError, "");
  EXPECT_TRUE(info.userEnv) << "the fixture has a store";
  EXPECT_FALSE(info.update.Available);
  EXPECT_THAT(f.relay.Requests(), IsEmpty()) << "no update address: no request";
}

TEST(AppInit, ReportsAnUnknownHomeAndAnUpdate) {
  Fixture f;
  f.homeUnknown = true;
  f.relay.Serve("/update.json",
                fakerelay::JSON(R"({"version":"v0.2.0","download_url":"https://x/dl","notes":"新"})"));
  f.Start();
  Capabilities caps = f.Caps();
  // The fixture's own capabilities carry no update address, so the update check is added here. The
  // address needs the relay's port, so it is put together after Start.
  caps.updateHTTP = platform::NewSystemHttpTransport(std::chrono::seconds(8));
  caps.updateURL = "http://127.0.0.1:" + std::to_string(f.relay.Port()) + "/update.json";
  // A() builds an App only while f.app is empty. Setting it first makes A() return the one with
  // the update address.
  f.app = NewApp(caps);
  InitInfo info = f.A().Init();
  // The text after the colon is the message systemEnv failed with. Without a home there is also no
  // backup to look for and no user variable store, so both flags are false, yet the update is
  // still reported.
  EXPECT_EQ(info.homeError, "无法确定用户目录：没有 HOME");
  EXPECT_FALSE(info.hasBackup);
  EXPECT_FALSE(info.userEnv);
  EXPECT_TRUE(info.update.Available);
  EXPECT_EQ(info.update.Latest, "v0.2.0");
  EXPECT_EQ(info.update.DownloadURL, "https://x/dl");
}

TEST(AppClipboard, OnlyAKeyAndOnlyWhenReadable) {
  struct Case {
    std::string text;
    bool fails;
    std::string want;
  } cases[] = {
      {std::string("`") + kKey + "`", false, kKey},
      {"hello world", false, ""},
      {"sk-short", false, ""},
      {kKey, true, ""},
  };
  // A() keeps its App once built, so each case gets a fixture of its own. The last case holds a
  // good key that cannot be read: the answer is an empty string, just as for text that is no key.
  for (const auto& c : cases) {
    Fixture f;
    f.clipboard = c.text;
    f.clipboardFails = c.fails;
    EXPECT_EQ(f.A().ReadClipboardKey(), c.want) << c.text;
  }
}

TEST(AppOpenURL, OpensOnlyWebAddresses) {
  Fixture f;
  for (const char* url : {"file:///C:/Windows/System32/calc.exe", "HTTPS://quelto.com", "Http://quelto.com",
                          " https://quelto.com", "javascript:alert(1)", "ms-settings:", ""}) {
    f.A().OpenURL(url);
  }
  EXPECT_THAT(f.Opened(), IsEmpty());
  f.A().OpenURL("https://quelto.com/keys");
  f.A().OpenURL("http://127.0.0.1:9/x");
  EXPECT_THAT(f.Opened(), ElementsAre("https://quelto.com/keys", "http://127.0.0.1:9/x"));
}

TEST(AppCopyText, NamesTheHostsReason) {
  Fixture f;
  EXPECT_TRUE(f.A().CopyText("abc").has_value());
  EXPECT_EQ(f.clipboard, "abc");
  f.clipboardFails = true;
  auto copied = f.A().CopyText("def");
  ASSERT_FALSE(copied.has_value());
  // CopyText puts its own prefix before the message the clipboard's writeText returned.
  EXPECT_EQ(copied.error().Message(), "复制失败：剪贴板被别的程序占用");
}

TEST(AppIdentify, BlankKeyEmptiesTheLog) {
  Fixture f;
  f.Start("openai");
  // A successful pass comes first so that there are steps and an identity to lose. Without it the
  // empty log and Prepare's refusal below would prove nothing.
  ASSERT_TRUE(f.A().Identify(kKey).ok);
  ASSERT_FALSE(f.A().Steps().empty());
  // The last two are not empty as typed. They count as blank because nothing is left once quotes,
  // backticks and white space are stripped.
  for (const char* blank : {"", "   ", "\"\"", " ' ` \n"}) {
    IdentifyView v = f.A().Identify(blank);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.error, "请先粘贴 Key");
    EXPECT_THAT(v.probes, IsEmpty());
    EXPECT_THAT(f.A().Steps(), IsEmpty());
  }
  EXPECT_EQ(f.A().Prepare({"codex"}, "default", "").error, "请先完成识别") << "the identity is gone";
}

TEST(AppIdentify, AKeyNoServiceIssuesIsRefusedBeforeAnyRequest) {
  using namespace std::string_literals;
  Fixture f;
  f.Start("openai");
  // The s suffix matters for the NUL case: a plain literal would end at the \0, add nothing to the
  // key and leave a valid one.
  for (const std::string& bad : {std::string(kKey) + "\r\nX-Injected: yes", std::string(kKey) + "\0tail"s,
                                 "sk-demo 0123456789abcdef"s}) {
    IdentifyView v = f.A().Identify(bad);
    EXPECT_FALSE(v.ok);
    EXPECT_NE(v.error.find("重新复制完整的 Key"), std::string::npos) << v.error;
    EXPECT_THAT(v.probes, IsEmpty());
    // Unlike a blank key, a malformed one leaves one failed step in the log, and there is no probe
    // step because no line was asked.
    EXPECT_EQ(stepOutline(f.A().Steps()), std::vector<std::string>{"识别 failed"});
    EXPECT_EQ(f.A().Prepare({"codex"}, "default", "").error, "请先完成识别");
  }
  EXPECT_THAT(f.relay.Requests(), IsEmpty());
}

TEST(AppIdentify, OpenAIKeyFieldByField) {
  Fixture f;
  f.Start("openai");
  IdentifyView v = f.A().Identify("Bearer " + std::string(kKey));
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.error, "");
  ASSERT_EQ(v.lines.size(), 2u);
  EXPECT_EQ(v.lines[0].key, "default");
  EXPECT_EQ(v.lines[0].url, f.relay.BaseURL("default"));
  EXPECT_TRUE(v.lines[0].available);
  EXPECT_FALSE(v.lines[0].denied);
  EXPECT_EQ(v.lines[0].pricing, "按分组倍率计费，不加价");
  EXPECT_FALSE(v.lines[0].plus);
  // regex_match must cover the whole string, so the latency has exactly one decimal and the unit,
  // such as "0.1 秒". The number itself varies from run to run.
  EXPECT_TRUE(std::regex_match(v.lines[0].latency, std::regex(R"([0-9]+\.[0-9] 秒)"))) << v.lines[0].latency;
  EXPECT_EQ(v.lines[1].key, "cn");
  EXPECT_EQ(v.lines[1].pricing, "倍率 +0.05");
  EXPECT_TRUE(v.lines[1].plus);
  EXPECT_NE(v.lines[1].tip, "");
  EXPECT_EQ(v.selectedLine, "default");
  EXPECT_TRUE(v.lineChoice);
  EXPECT_EQ(v.lineNote, "");
  EXPECT_EQ(v.platform, "openai");
  EXPECT_EQ(v.modelCount, 2);
  EXPECT_EQ(v.balance, "剩余 $12.50");
  ASSERT_EQ(v.clients.size(), 1u);
  EXPECT_EQ(v.clients[0].id, "codex");
  EXPECT_EQ(v.clients[0].name, "Codex");
  EXPECT_EQ(v.group, "GPT 分组");
  EXPECT_EQ(v.groupText, "GPT 分组 → Codex");
  EXPECT_EQ(v.unsupportedReason, "");
  ASSERT_EQ(v.probes.size(), 2u);
  EXPECT_TRUE(v.probes[0].ok);
  EXPECT_EQ(v.probes[0].name, v.lines[0].name);
  EXPECT_EQ(v.probes[0].error, "");
  EXPECT_THAT(v.geminiModels, IsEmpty());
  // The key reached the relay without the "Bearer " the user pasted.
  for (const auto& r : f.relay.Requests())
    EXPECT_EQ(r.Header("Authorization"), "Bearer " + std::string(kKey));

  // The probe steps come in the order of the lines, whichever answered first, and the summary step
  // is last, so steps[2] is 识别.
  auto steps = f.A().Steps();
  EXPECT_THAT(stepOutline(steps),
              ElementsAre("探测" + v.lines[0].name + " ok", "探测" + v.lines[1].name + " ok", "识别 ok"));
  EXPECT_THAT(steps[2].Detail, ::testing::StartsWith("分组类型 openai，推断依据："));
  EXPECT_THAT(steps[2].Detail, ::testing::EndsWith("，默认选中 default"));
}

TEST(AppIdentify, GroupsAndBalances) {
  using Spec = fakerelay::UsageSpec;
  // The usage fields are, in order, the remaining amount, the plan name and the platform. A
  // remaining amount of -1 reads "月卡 · 不限额度", and 5 without a plan name reads "剩余 $5.00". With no
  // amount at all the balance stays empty, even though a plan name is there.
  struct Case {
    std::string name;
    std::vector<std::string> models;
    Spec usage;
    std::string group, groupText, balance;
    std::vector<std::string> clients;
  } cases[] = {
      {"anthropic, both clients, unlimited plan",
       {"claude-sonnet-4-5"},
       Spec{-1, "月卡", "anthropic", std::nullopt, std::nullopt},
       "Claude 分组",
       "Claude 分组 → Claude Code / Claude 桌面版",
       "月卡 · 不限额度",
       {"claude", "desktop"}},
      {"plan name without remaining",
       {"gpt-5.1"},
       Spec{std::nullopt, "月卡", "openai", std::nullopt, std::nullopt},
       "GPT 分组",
       "GPT 分组 → Codex",
       "",
       {"codex"}},
      {"unsupported group",
       {"grok-4"},
       Spec{5, "", "grok", std::nullopt, std::nullopt},
       "",
       "暂不支持一键配置",
       "剩余 $5.00",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Both lines offer the same models, so the outcome of a case depends on its models and usage
    // and not on the line picked.
    f.relay.Set("default", fakerelay::Endpoint::Models, fakerelay::Models(c.models));
    f.relay.Set("cn", fakerelay::Endpoint::Models, fakerelay::Models(c.models));
    f.relay.Set("default", fakerelay::Endpoint::Usage, fakerelay::Usage(c.usage));
    f.Start();
    IdentifyView v = f.A().Identify(kKey);
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.group, c.group);
    EXPECT_EQ(v.groupText, c.groupText);
    EXPECT_EQ(v.balance, c.balance);
    std::vector<std::string> ids;
    for (const auto& o : v.clients) ids.push_back(o.id);
    EXPECT_EQ(ids, c.clients);
    auto steps = f.A().Steps();
    ASSERT_FALSE(steps.empty());
    // A group no client supports still gives ok, with the reason in unsupportedReason. The log
    // then ends with two failed steps, 识别 and after it 选择客户端, and Prepare repeats the same reason.
    if (c.clients.empty()) {
      EXPECT_NE(v.unsupportedReason, "");
      EXPECT_EQ(stepOutline(steps).back(), "选择客户端 failed UNSUPPORTED_GROUP");
      EXPECT_EQ(steps.back().Detail, v.unsupportedReason);
      EXPECT_FALSE(steps[steps.size() - 2].OK) << "识别 fails when no client can be configured";
      EXPECT_EQ(f.A().Prepare({"codex"}, "default", "").error, v.unsupportedReason);
    } else {
      EXPECT_EQ(stepOutline(steps).back(), "识别 ok");
    }
  }
}

TEST(AppIdentify, DeniedAndDownLines) {
  // In both scenarios the default line is unavailable and cn is selected. A denied line takes the
  // choice of line away, while one that is merely down is not marked denied and leaves the choice
  // open.
  struct Case {
    std::string scenario;
    bool defaultDenied;
    bool lineChoice;
    std::string selected;
  } cases[] = {
      {"cn-only", true, false, "cn"},
      {"default-down", false, true, "cn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    Fixture f;
    f.Start(c.scenario);
    IdentifyView v = f.A().Identify(kKey);
    ASSERT_TRUE(v.ok) << v.error;
    ASSERT_EQ(v.lines.size(), 2u);
    EXPECT_FALSE(v.lines[0].available);
    EXPECT_EQ(v.lines[0].denied, c.defaultDenied);
    EXPECT_TRUE(v.lines[1].available);
    EXPECT_EQ(v.lineChoice, c.lineChoice);
    EXPECT_EQ(v.selectedLine, c.selected);
    EXPECT_FALSE(v.probes[0].ok);
    EXPECT_NE(v.probes[0].error, "");
    auto steps = f.A().Steps();
    ASSERT_GE(steps.size(), 1u);
    // Step 0 is the default line's probe, as probes are logged in line order.
    EXPECT_FALSE(steps[0].OK);
    if (c.defaultDenied) {
      EXPECT_EQ(steps[0].Code, "ACCESS_LINE_NOT_ALLOWED");
      EXPECT_EQ(v.lineNote, "这个 Key 所在的分组只能通过" + v.lines[1].name + "使用。");
    }
  }
}

TEST(AppIdentify, BothLinesDownMasksTheKey) {
  Fixture f;
  f.Start("both-down");
  IdentifyView v = f.A().Identify(kKey);
  EXPECT_FALSE(v.ok);
  EXPECT_NE(v.error, "");
  ASSERT_EQ(v.probes.size(), 2u);
  // Probes are reported even when both fail, but lines stays empty, so a caller must not index it
  // before checking ok.
  EXPECT_THAT(v.lines, IsEmpty());
  // Turning the whole view into JSON lets one search cover every field that is sent out, nested
  // ones included.
  nlohmann::json j = v;
  EXPECT_EQ(j.dump().find(kKey), std::string::npos) << j.dump();
  auto steps = f.A().Steps();
  EXPECT_EQ(stepOutline(steps).back(), "识别 failed");
  EXPECT_EQ(steps.back().Detail, v.error);
  for (const auto& s : steps) EXPECT_EQ(s.Detail.find(kKey), std::string::npos) << s.Detail;
}

}  // namespace
}  // namespace app
