/*
 * Checks how probe results and the server's usage answer are merged into line options, without any
 * network. The helpers make lines, probes and server entries by hand; buildLineOptions turns them
 * into two options, which the tests then read directly, through LineSet or as JSON. A successful
 * probe wins over the server's list, while for a failed one the list or the error code decides
 * between denied and down. The first test pins the built-in lines to their timing and the
 * configured base URLs.
 */
#include "setup/lines.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/settings.hpp"

namespace setup {
namespace {

Lines testLines() {
  Lines lines;
  lines.Default = api::Line{"default", "默认线路", "https://default.test/v1"};
  lines.CN = api::Line{"cn", "国内专线", "https://cn.test/v1"};
  return lines;
}

api::LineProbe okProbe(const api::Line& line) {
  api::LineProbe p;
  p.Line = line;
  p.OK = true;
  p.Status = 200;
  return p;
}

api::LineProbe failedProbe(const api::Line& line, int status, std::string code, std::string type) {
  api::LineProbe p;
  p.Line = line;
  p.Status = status;
  p.Code = std::move(code);
  p.Type = std::move(type);
  p.Error = "failed";
  return p;
}

// The base URL differs from those in testLines, so a test can tell whether the server's URL leaked
// into an option.
api::AccessLine accessLine(std::string key, std::string name, double token, double perRequest) {
  return api::AccessLine{std::move(key), std::move(name), "https://elsewhere.test/v1", token, perRequest};
}

TEST(DefaultLinesTest, NamesTimingAndConfiguredURLs) {
  Lines lines = DefaultLines();
  EXPECT_EQ(lines.Default.Key, "default");
  EXPECT_EQ(lines.Default.Name, "默认线路");
  // Read from the settings rather than written out, so the test holds for whatever URLs are
  // configured.
  EXPECT_EQ(lines.Default.BaseURL, core::GetSettings().defaultBaseURL);
  EXPECT_EQ(lines.CN.Key, "cn");
  EXPECT_EQ(lines.CN.Name, "国内专线");
  EXPECT_EQ(lines.CN.BaseURL, core::GetSettings().cnBaseURL);
  EXPECT_EQ(lines.CNTimeout, std::chrono::seconds(12));
  EXPECT_EQ(lines.DefaultTimeout, std::chrono::seconds(30));
  EXPECT_EQ(lines.Grace, std::chrono::seconds(8));
  EXPECT_EQ(serverLineKey("default"), "global");
  EXPECT_EQ(serverLineKey("cn"), "cn");
  // An unknown key maps to "cn" as well; only "default" is listed under another name.
  EXPECT_EQ(serverLineKey("hk"), "cn");
}

// A failed line missing from a list that names another is "denied"; with an empty list or no usage
// answer, a plain failure is only "down".
TEST(BuildLineOptionsTest, StatesFromProbesAndTheServerList) {
  const Lines lines = testLines();
  api::Usage cnOnly;
  cnOnly.AccessLines = {accessLine("cn", "", 0.05, 0.05)};
  api::Usage emptyList;  // present, but lists no line: no index at all

  struct Case {
    const char* name;
    std::optional<api::Usage> usage;
    std::array<api::LineProbe, 2> probes;
    const char* wantDefault;
    const char* wantCN;
  };
  const Case cases[] = {
      {"no usage, cn unreachable",
       std::nullopt,
       {okProbe(lines.Default), failedProbe(lines.CN, 0, "", "network")},
       "ok",
       "down"},
      {"cn refused by code",
       std::nullopt,
       {okProbe(lines.Default), failedProbe(lines.CN, 403, "ACCESS_LINE_NOT_ALLOWED", "")},
       "ok",
       "denied"},
      {"not listed means denied",
       cnOnly,
       {failedProbe(lines.Default, 0, "", "network"), okProbe(lines.CN)},
       "denied",
       "ok"},
      {"ok although not listed", cnOnly, {okProbe(lines.Default), okProbe(lines.CN)}, "ok", "ok"},
      {"listed but failing is down",
       cnOnly,
       {okProbe(lines.Default), failedProbe(lines.CN, 0, "", "timeout")},
       "ok",
       "down"},
      {"empty list is no index",
       emptyList,
       {failedProbe(lines.Default, 502, "", ""), okProbe(lines.CN)},
       "down",
       "ok"},
  };
  for (const Case& c : cases) {
    auto options = buildLineOptions(c.usage, lines, c.probes);
    // Fatal, because the checks below index both options.
    ASSERT_EQ(options.size(), 2u) << c.name;
    EXPECT_EQ(options[0].Line.Key, "default") << c.name;
    EXPECT_EQ(options[0].State, c.wantDefault) << c.name;
    EXPECT_EQ(options[1].Line.Key, "cn") << c.name;
    EXPECT_EQ(options[1].State, c.wantCN) << c.name;
  }
}

TEST(BuildLineOptionsTest, MarkupsAndTheServersLineName) {
  const Lines lines = testLines();
  api::Usage usage;
  // The padded key must still match "cn" and the padded name must come out trimmed.
  usage.AccessLines = {
      accessLine("global", "全球线路", 0.1, 0.2), accessLine("cn", "旧名字", 1, 1),
      accessLine(" cn ", " 香港专线 ", 0.05, 0.05),  // a later entry replaces an earlier one
  };
  auto options = buildLineOptions(usage, lines, {okProbe(lines.Default), okProbe(lines.CN)});

  EXPECT_EQ(options[0].Line.Name, "默认线路");  // the default line keeps its own name
  ASSERT_TRUE(options[0].Markup.has_value());
  EXPECT_DOUBLE_EQ(options[0].Markup->Token, 0.1);
  EXPECT_DOUBLE_EQ(options[0].Markup->PerRequest, 0.2);

  EXPECT_EQ(options[1].Line.Name, "香港专线");
  EXPECT_EQ(options[1].Line.BaseURL, "https://cn.test/v1");  // never the server's URL
  ASSERT_TRUE(options[1].Markup.has_value());
  EXPECT_DOUBLE_EQ(options[1].Markup->Token, 0.05);
  EXPECT_EQ(options[1].Pricing(), "倍率 +0.05");
  EXPECT_EQ(options[1].Tip(),
            "已选香港专线：使用时倍率会比分组倍率多 0.05，例如分组 0.25 倍 → 走专线 0.30 倍。");

  // A blank server name keeps the line's own.
  usage.AccessLines = {accessLine("cn", "  ", 0, 0)};
  EXPECT_EQ(buildLineOptions(usage, lines, {okProbe(lines.Default), okProbe(lines.CN)})[1].Line.Name,
            "国内专线");
}

// The default line is denied because the list omits it, not because its probe failed; a "down"
// line beside an "ok" one would leave a choice.
TEST(BuildLineOptionsTest, OnlyDomesticLineGivesANoteAndNoChoice) {
  const Lines lines = testLines();
  api::Usage usage;
  usage.AccessLines = {accessLine("cn", "", 0, 0)};
  LineSet set;
  set.Lines =
      buildLineOptions(usage, lines, {failedProbe(lines.Default, 0, "", "network"), okProbe(lines.CN)});
  set.Selected = "cn";
  EXPECT_FALSE(set.LineChoice());
  EXPECT_EQ(set.LineNote(), "这个 Key 所在的分组只能通过国内专线使用。");
  ASSERT_TRUE(set.PickLine("cn").has_value());
  EXPECT_EQ(set.PickLine("default").error().Message(), "这个 Key 所在的分组不能用默认线路，请换一条线路");
}

TEST(LineOptionJsonTest, MarkupOnlyWhenPresent) {
  const Lines lines = testLines();
  api::Usage usage;
  // The list names only "cn", so the default option has no markup, and its key must be absent
  // rather than null.
  usage.AccessLines = {accessLine("cn", "", 0.05, 0.1)};
  auto options = buildLineOptions(usage, lines, {okProbe(lines.Default), okProbe(lines.CN)});
  // The assignment converts through to_json for LineOption, which the JSON library finds by
  // argument-dependent lookup in this namespace.
  nlohmann::json def = options[0];
  nlohmann::json cn = options[1];
  EXPECT_FALSE(def.contains("markup"));
  EXPECT_EQ(def["state"], "ok");
  EXPECT_EQ(def["line"]["base_url"], "https://default.test/v1");
  EXPECT_EQ(cn["markup"], (nlohmann::json{{"token", 0.05}, {"per_request", 0.1}}));
  EXPECT_EQ(cn["probe"]["status"], 200);
}

}  // namespace
}  // namespace setup
