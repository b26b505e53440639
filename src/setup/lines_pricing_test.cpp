/*
 * Checks the wording and number formatting of line prices, then the rules for choosing a line.
 * Tables of cases feed the formatting functions directly, and two helpers build option and set
 * records by hand, so no probe or server is involved. The expected sentences are compared in full,
 * so a change of wording in the code has to be made here as well. Cases with nearly equal or
 * nearly zero markups pin down that comparisons use the formatted text.
 */
#include <gtest/gtest.h>

#include "setup/lines.hpp"

namespace setup {
namespace {

// A null ratio skips the ratio check, so that row covers only the markup.
TEST(NumberFormatTest, MarkupsAndRatios) {
  struct Case {
    double x;
    const char* markup;
    const char* ratio;
  };
  const Case cases[] = {
      {0.05, "0.05", "0.05"},
      {0.1, "0.1", "0.10"},
      {1, "1", "1.00"},
      {0, "0", "0.00"},
      {0.3, "0.3", "0.30"},
      {0.325, "0.325", "0.325"},
      {0.3125, "0.3125", "0.3125"},
      {0.123456, "0.1235", "0.1235"},
      {0.00004, "0", "0.00"},
      {0.00005, "0.0001", "0.0001"},  // half away from zero
      {-0.00005, "-0.0001", "-0.0001"},
      {-1e-9, "0", nullptr},  // a markup never shows "-0"
      {12.5, "12.5", "12.50"},
      {0.35, "0.35", "0.35"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMarkup(c.x), c.markup) << c.x;
    if (c.ratio != nullptr) {
      EXPECT_EQ(formatRatio(c.x), c.ratio) << c.x;
    }
  }
}

TEST(NumberFormatTest, Round4HalvesAwayFromZero) {
  EXPECT_DOUBLE_EQ(round4(0.12345), 0.1235);
  EXPECT_DOUBLE_EQ(round4(-0.12345), -0.1235);
  EXPECT_DOUBLE_EQ(round4(2.00004), 2.0);
  // The same sum as in Tip's example. The comparison allows a tiny difference, since 0.1 has no
  // exact binary form.
  EXPECT_DOUBLE_EQ(round4(0.1) + 0.25, 0.35);
}

// The rows follow the order of the rules in PricingText. 0.050001 against 0.05 would reach the
// last rule if raw numbers were compared.
TEST(PricingTextTest, FirstMatchingRule) {
  struct Case {
    double token, perRequest;
    const char* want;
  };
  const Case cases[] = {
      {0, 0, "按分组倍率计费，不加价"},
      {0.00001, -0.00002, "按分组倍率计费，不加价"},  // both round to zero
      {0.05, 0.05, "倍率 +0.05"},
      {0.050001, 0.05, "倍率 +0.05"},  // equal once formatted
      {0.1, 0, "按 token 计费的倍率 +0.1，按次计费（生图等）不加"},
      {0, 0.1, "按次计费（生图等）的倍率 +0.1，按 token 计费不加"},
      {0.1, 0.2, "倍率：按 token 计费 +0.1，按次计费（生图等）+0.2"},
  };
  for (const Case& c : cases) EXPECT_EQ(PricingText(c.token, c.perRequest), c.want) << c.want;
}

// Marks the line "ok" and leaves the probe at its defaults, since the pricing methods read only
// the line and the markup.
LineOption option(const char* key, const char* name, std::optional<Markup> markup) {
  LineOption o;
  o.Line = api::Line{key, name, "https://x.test/v1"};
  o.State = std::string(kLineOK);
  o.Markup = markup;
  return o;
}

// A missing markup and a markup of zero are different cases: "cn" without one counts as dearer,
// while "cn" with zeros does not.
TEST(LineOptionTest, PricingPlusTipAndDiag) {
  struct Case {
    LineOption option;
    const char* pricing;
    bool plus;
    const char* tip;
    const char* diag;
  };
  const Case cases[] = {
      {option("cn", "国内专线", std::nullopt),
       "走专线会在分组倍率上加价，具体数值以网站「使用密钥」弹窗显示为准", true, "", "服务端未返回加价数"},
      {option("default", "默认线路", std::nullopt), "按分组倍率计费，不加价", false, "",
       "服务端未返回加价数"},
      {option("cn", "国内专线", Markup{0, 0}), "按分组倍率计费，不加价", false, "", "加价 token +0，按次 +0"},
      {option("cn", "香港专线", Markup{0.05, 0.05}), "倍率 +0.05", true,
       "已选香港专线：使用时倍率会比分组倍率多 0.05，例如分组 0.25 倍 → 走专线 0.30 倍。",
       "加价 token +0.05，按次 +0.05"},
      {option("cn", "国内专线", Markup{0, 0.1}), "按次计费（生图等）的倍率 +0.1，按 token 计费不加", true,
       "已选国内专线：按次计费（生图等）的倍率会比分组倍率多 0.1，按 token 计费不加价。",
       "加价 token +0，按次 +0.1"},
      {option("default", "默认线路", Markup{0.1, 0.2}), "倍率：按 token 计费 +0.1，按次计费（生图等）+0.2",
       true,
       "已选默认线路：使用时倍率会比分组倍率多 0.1，例如分组 0.25 倍 → 走默认线路 0.35 倍。"
       "按次计费（生图等）的倍率多 0.2。",
       "加价 token +0.1，按次 +0.2"},
      {option("cn", "国内专线", Markup{0.2, 0}), "按 token 计费的倍率 +0.2，按次计费（生图等）不加", true,
       "已选国内专线：使用时倍率会比分组倍率多 0.2，例如分组 0.25 倍 → 走专线 0.45 "
       "倍。按次计费（生图等）不加价。",
       "加价 token +0.2，按次 +0"},
      // The example adds the rounded markup, then rounds again.
      {option("cn", "国内专线", Markup{0.123456, 0.123456}), "倍率 +0.1235", true,
       "已选国内专线：使用时倍率会比分组倍率多 0.1235，例如分组 0.25 倍 → 走专线 0.3735 倍。",
       "加价 token +0.1235，按次 +0.1235"},
  };
  for (const Case& c : cases) {
    // Several rows share a line name, so the trace adds the pricing text to tell which row failed.
    SCOPED_TRACE(c.option.Line.Name + " " + c.pricing);
    EXPECT_EQ(c.option.Pricing(), c.pricing);
    EXPECT_EQ(c.option.Plus(), c.plus);
    EXPECT_EQ(c.option.Tip(), c.tip);
    EXPECT_EQ(c.option.MarkupDiag(), c.diag);
  }
}

// Keeps the default line at position 0 and "cn" at position 1, the order buildLineOptions returns.
LineSet lineSet(const char* defaultState, const char* cnState, const char* selected) {
  LineSet set;
  set.Lines = {option("default", "默认线路", std::nullopt), option("cn", "国内专线", std::nullopt)};
  set.Lines[0].State = defaultState;
  set.Lines[1].State = cnState;
  set.Selected = selected;
  return set;
}

// A "denied" line removes the choice, whereas a "down" line next to an "ok" one keeps it. The note
// is expected only when the default line is denied and the domestic one is usable.
TEST(LineSetTest, ChoiceAndNote) {
  struct Case {
    LineSet set;
    bool choice;
    const char* note;
  };
  const Case cases[] = {
      {lineSet("ok", "ok", "default"), true, ""},
      {lineSet("ok", "down", "default"), true, ""},
      {lineSet("down", "ok", "cn"), true, ""},
      {lineSet("ok", "denied", "default"), false, ""},
      {lineSet("denied", "ok", "cn"), false, "这个 Key 所在的分组只能通过国内专线使用。"},
      {lineSet("down", "down", "cn"), false, ""},  // the selected line cannot be picked
      {lineSet("denied", "denied", "cn"), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set.Lines[0].State + "/" + c.set.Lines[1].State);
    EXPECT_EQ(c.set.LineChoice(), c.choice);
    EXPECT_EQ(c.set.LineNote(), c.note);
  }
}

TEST(LineSetTest, PickLine) {
  LineSet set = lineSet("denied", "ok", "cn");
  // The new name shows that PickLine returns the stored option and finds it by key, not by name.
  set.Lines[1].Line.Name = "香港专线";
  auto cn = set.PickLine("cn");
  ASSERT_TRUE(cn.has_value());
  EXPECT_EQ(cn->Line.Name, "香港专线");

  struct Case {
    LineSet set;
    const char* key;
    const char* want;
  };
  const Case failures[] = {
      {set, "", "请选择接入线路"},
      {set, "hk", "没有这条线路：hk"},
      {set, "CN", "没有这条线路：CN"},  // keys match exactly
      {set, "default", "这个 Key 所在的分组不能用默认线路，请换一条线路"},
      {lineSet("ok", "down", "default"), "cn", "这台电脑现在连不上国内专线，请换一条线路或重新识别"},
  };
  for (const Case& c : failures) {
    auto got = c.set.PickLine(c.key);
    ASSERT_FALSE(got.has_value()) << c.key;
    EXPECT_EQ(got.error().Message(), c.want);
  }
}

}  // namespace
}  // namespace setup
