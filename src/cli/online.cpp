#include "cli/online.hpp"

#include "cli/choice.hpp"
#include "core/text.hpp"
#include "setup/identify.hpp"
#include "setup/online_choice.hpp"

namespace cli {

namespace {

void printLines(const setup::Identity& id, const Writer& say) {
  say("线路：\n");
  for (const auto& o : id.Lines) {
    const auto& l = o.Line;
    std::string head = "  " + l.Key + "  " + l.Name + "  " + l.BaseURL;
    // The measured time is divided as a double, so 1234 ms prints as 1.2 seconds.
    if (o.State == setup::kLineOK) {
      say(head + "（" + o.MarkupDiag() + "）—— " + o.Pricing() +
          core::Sprintf("，实测响应 %.1f 秒\n", static_cast<double>(o.Probe.LatencyMS) / 1000.0));
    } else if (o.State == setup::kLineDown) {
      say(head + " —— 这台电脑现在连不上：" + o.Probe.Error + "\n");
    } else {
      say(head + " —— 这个 Key 所在的分组不能用这条线路\n");
    }
  }
}

}  // namespace

OnlineOutcome RunOnline(const Options& o, const std::string& key, const api::Client& client,
                        const setup::Lines& lines, const Writer& say) {
  if (!o.base.empty()) say("提示：联网模式用 --line 选线路，忽略 --base\n");
  auto outcome = setup::Identify(core::Context::Background(), client, key, lines);
  if (outcome.identity) {
    for (const auto& p : outcome.identity->Probes) say("线路探测：" + p.Summary() + "\n");
  }
  if (outcome.error) {
    say("识别失败： " + outcome.error->Message() + "\n");
    return 1;
  }
  const setup::Identity& id = *outcome.identity;
  for (const auto& w : id.Warnings) say("提醒： " + w + "\n");
  printLines(id, say);

  auto picked = id.PickLine(o.line.empty() ? id.Selected : o.line);
  if (!picked) {
    say("选择线路失败： " + picked.error().Message() + "\n");
    return 1;
  }
  say("使用线路：" + picked->Line.Name + "（" + picked->Line.BaseURL + "）—— " + picked->Pricing() + "\n");
  if (auto tip = picked->Tip(); !tip.empty()) say("提醒： " + tip + "\n");
  if (!o.platform.empty()) say("提示：联网模式按模型列表识别分组，忽略 --platform\n");
  say("推断依据：" + id.InferenceBasis() + "\n");
  if (auto basis = id.GeminiBasis(); !basis.empty()) say(basis + "\n");
  if (id.Clients.empty()) {
    say(id.UnsupportedReason + "\n");
    return 1;
  }

  // Without --model a Gemini group takes the model identification chose.
  std::string model(core::TrimSpace(o.model));
  if (id.Platform == gen::kGemini && model.empty()) model = id.GeminiDefault;
  setup::Choice c =
      setup::OnlineChoice(id, *picked, key, SelectClients(id.Clients, o.clients), model, o.onboarding);
  say("分组类型：" + c.Platform + " → 配置 " + core::FormatList(c.Clients) + "\n");
  if (c.Platform == gen::kGemini) say("可选模型：" + core::Join(id.GeminiModels, "、") + "\n");
  return c;
}

}  // namespace cli
