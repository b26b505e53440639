// Pricing words of a line: markups and ratios as the user reads them.
#include <cmath>

#include "core/text.hpp"
#include "setup/lines.hpp"

namespace setup {

namespace {

// Used for the domestic line when no markup is known, so it names no number.
constexpr std::string_view kCNDefaultPricing =
    "走专线会在分组倍率上加价，具体数值以网站「使用密钥」弹窗显示为准";
constexpr std::string_view kNoMarkup = "按分组倍率计费，不加价";

// round4(x) with exactly four decimals, then `minDecimals`..4 of them kept.
std::string fixed4(double x, size_t minDecimals) {
  // With at least 2 decimals, 0.3 goes from "0.3000" to "0.30" and 0.325 to "0.325". With 0, the
  // bare point stays, as in "1.", for FormatMarkup to remove.
  std::string s = core::Sprintf("%.4f", round4(x));
  size_t point = s.find('.');
  if (point == std::string::npos) return s;  // inf or nan
  while (s.size() > point + 1 + minDecimals && s.back() == '0') s.pop_back();
  return s;
}

struct MarkupTexts {
  std::string t;  // token markup
  std::string r;  // per-request markup
};

MarkupTexts textsOf(const Markup& m) {
  return {FormatMarkup(m.Token), FormatMarkup(m.PerRequest)};
}

}  // namespace

double round4(double x) {
  return std::round(x * 10000) / 10000;
}

std::string FormatMarkup(double x) {
  std::string s = fixed4(x, 0);
  if (s.ends_with('.')) s.pop_back();
  // A tiny negative such as -0.00001 rounds to negative zero and would show as "-0". Callers
  // compare the text with "0", so it has to be normalised here.
  if (s == "-0") s = "0";
  return s;
}

std::string formatRatio(double x) {
  return fixed4(x, 2);
}

std::string PricingText(double tokenMarkup, double perRequestMarkup) {
  std::string t = FormatMarkup(tokenMarkup);
  std::string r = FormatMarkup(perRequestMarkup);
  // The comparisons use the displayed text, not the numbers: 0.00004 shows as "0" and therefore
  // counts as no markup.
  if (t == "0" && r == "0") return std::string(kNoMarkup);
  if (t == r) return "倍率 +" + t;
  if (r == "0") return "按 token 计费的倍率 +" + t + "，按次计费（生图等）不加";
  if (t == "0") return "按次计费（生图等）的倍率 +" + r + "，按 token 计费不加";
  return "倍率：按 token 计费 +" + t + "，按次计费（生图等）+" + r;
}

std::string LineOption::Pricing() const {
  if (Markup) return PricingText(Markup->Token, Markup->PerRequest);
  if (Line.Key == "cn") return std::string(kCNDefaultPricing);
  return std::string(kNoMarkup);
}

bool LineOption::Plus() const {
  // Without figures the domestic line is assumed to cost more, in keeping with the sentence
  // Pricing returns for it.
  if (!Markup) return Line.Key == "cn";
  MarkupTexts m = textsOf(*Markup);
  return m.t != "0" || m.r != "0";
}

std::string LineOption::Tip() const {
  if (!Markup) return "";
  auto [t, r] = textsOf(*Markup);
  if (t == "0" && r == "0") return "";
  std::string opening = "已选" + Line.Name + "：";
  // Returns early because the worked example below is about the token ratio, which does not change
  // here.
  if (t == "0") return opening + "按次计费（生图等）的倍率会比分组倍率多 " + r + "，按 token 计费不加价。";
  std::string lineWord = Line.Key == "cn" ? std::string("专线") : Line.Name;
  // The markup is rounded before the sum so that the example agrees with the figure shown: 0.05
  // gives "0.30", and 0.075 gives "0.325".
  std::string example = formatRatio(round4(Markup->Token) + 0.25);
  std::string sentence = core::Sprintf("%s使用时倍率会比分组倍率多 %s，例如分组 0.25 倍 → 走%s %s 倍。",
                                       opening.c_str(), t.c_str(), lineWord.c_str(), example.c_str());
  // With equal markups the sentence already holds for both kinds of billing, so nothing is added.
  if (r == t) return sentence;
  if (r == "0") return sentence + "按次计费（生图等）不加价。";
  return sentence + "按次计费（生图等）的倍率多 " + r + "。";
}

std::string LineOption::MarkupDiag() const {
  // Says outright that the figures are missing, where Pricing would fall back to a general
  // sentence.
  if (!Markup) return "服务端未返回加价数";
  auto [t, r] = textsOf(*Markup);
  return core::Sprintf("加价 token +%s，按次 +%s", t.c_str(), r.c_str());
}

}  // namespace setup
