// Identify: the first step of a wizard pass, and its view.
#include "api/key_check.hpp"
#include "api/key_text.hpp"
#include "app/app.hpp"
#include "app/names.hpp"
#include "core/text.hpp"

namespace app {

namespace {

constexpr std::string_view kNoChatModelCode = "NO_CHAT_MODEL";
constexpr std::string_view kUnsupportedGroupCode = "UNSUPPORTED_GROUP";

// An unrecognised platform gives an empty name.
std::string groupOf(std::string_view platform) {
  if (platform == gen::kGemini) return "Gemini 分组";
  if (platform == gen::kOpenAI) return "GPT 分组";
  if (platform == gen::kAnthropic) return "Claude 分组";
  return "";
}

// Without a remaining amount there is no text, even if the plan has a name. A negative amount
// means unlimited, while 0 still reads as "剩余 $0.00". A plan "Pro" with 12.5 left gives "Pro · 剩余
// $12.50".
std::string balanceOf(const std::optional<api::Usage>& usage) {
  if (!usage || !usage->Remaining) return "";
  std::string text =
      *usage->Remaining < 0 ? std::string("不限额度") : core::Sprintf("剩余 $%.2f", *usage->Remaining);
  if (!usage->PlanName.empty()) text = usage->PlanName + " · " + text;
  return text;
}

std::string orUnknown(const std::string& s) {
  return s.empty() ? std::string("未识别") : s;
}

// Builds the one-line record of how the group was inferred, for the step log. Each line option
// appears with its state and markup, joined by "；".
std::string identifyDetail(const setup::Identity& id) {
  std::string basis = id.InferenceBasis();
  if (std::string gemini = id.GeminiBasis(); !gemini.empty()) basis += "；" + gemini;
  std::vector<std::string> lines;
  for (const auto& o : id.Lines) {
    lines.push_back(
        core::Sprintf("%s %s（%s）", o.Line.Name.c_str(), o.State.c_str(), o.MarkupDiag().c_str()));
  }
  return core::Sprintf("分组类型 %s，推断依据：%s，线路：%s，默认选中 %s", orUnknown(id.Platform).c_str(),
                       basis.c_str(), core::Join(lines, "；").c_str(), id.Selected.c_str());
}

// The texts of an identification that the service supplied (plan name,
// line names, warnings, model names): a hostile or broken service may echo
// the key in any of them.
void maskServiceTexts(IdentifyView& view, const std::string& key) {
  // Edits each field of the view in place. The Identity it was filled from keeps its original
  // texts.
  auto mask = [&](std::string& text) { text = api::Scrub(text, key); };
  for (LineView& l : view.lines) {
    mask(l.name);
    mask(l.url);
    mask(l.pricing);
    mask(l.tip);
  }
  mask(view.lineNote);
  mask(view.balance);
  mask(view.unsupportedReason);
  for (std::string& w : view.warnings) mask(w);
  for (std::string& m : view.geminiModels) mask(m);
  mask(view.geminiDefault);
}

}  // namespace

// `available` and `denied` come from two different states, so both are false for a line in some
// other state.
LineView App::lineView(const setup::LineOption& o) const {
  LineView v;
  v.key = o.Line.Key;
  v.name = o.Line.Name;
  v.url = o.Line.BaseURL;
  v.available = o.State == setup::kLineOK;
  v.denied = o.State == setup::kLineDenied;
  v.pricing = o.Pricing();
  v.plus = o.Plus();
  v.tip = o.Tip();
  // Milliseconds to seconds with one decimal: 1234 becomes "1.2 秒".
  v.latency = core::Sprintf("%.1f 秒", static_cast<double>(o.Probe.LatencyMS) / 1000.0);
  return v;
}

// Starts a new pass: drops the old one, checks the key's form, asks the service, then stores the
// identity and fills the view. On an early return identity_ stays empty, because beginPass has
// already reset it.
IdentifyView App::Identify(const std::string& rawKey) {
  const std::string key = api::NormalizeKey(rawKey);
  // Must come before the lock. An Identify in progress holds mu_ during its network work, so
  // taking the lock first would wait for that request instead of cancelling it.
  cancelNetworkWork();
  std::lock_guard lock(mu_);
  beginPass(key);

  IdentifyView view;
  if (key.empty()) {
    view.error = "请先粘贴 Key";
    return view;
  }
  if (auto checked = api::CheckKey(key); !checked) {
    view.error = checked.error().Message();
    step({"识别", false, view.error, ""});
    return view;
  }
  std::optional<setup::Identity> id = identifyKey(key, view);
  if (!id) return view;
  identity_ = std::move(*id);
  fillIdentityView(*identity_, key, view);
  identitySteps(*identity_);
  return view;
}

// Clears what was derived from the previous key, so nothing prepared or written for it can be
// mistaken for this pass. The key is stored even if it later fails the check. clients_ is kept, as
// detection does not depend on this reset.
void App::beginPass(const std::string& key) {
  key_ = key;
  identity_.reset();
  line_.reset();
  prepared_.reset();
  conflicts_.clear();
  codexVerCheck_ = {};
  result_.reset();
  planWritten_ = false;
  steps_.clear();
}

// Runs the identification with the lock held by Identify. Returns nothing on failure, with
// view.error set and a failed step logged.
std::optional<setup::Identity> App::identifyKey(const std::string& key, IdentifyView& view) {
  setup::Lines lines = caps_.lines ? caps_.lines() : setup::DefaultLines();
  setup::IdentifyOutcome outcome = setup::Identify(beginNetworkWork(), client_, key, lines);
  endNetworkWork();
  if (outcome.identity) {
    // A service's error message may quote the key: every text shown or
    // logged here is masked.
    for (const auto& p : outcome.identity->Probes) {
      view.probes.push_back({p.Line.Name, p.OK, api::Scrub(p.Summary(), key), api::Scrub(p.Error, key)});
      step({"探测" + p.Line.Name, p.OK, view.probes.back().summary, p.Code});
    }
  }
  // An outcome may carry both an identity and an error. Its probes are already in the view and the
  // steps by now, so a failed identification still shows what each line answered.
  if (outcome.error || !outcome.identity) {
    view.error = outcome.error ? api::Scrub(outcome.error->Message(), key) : std::string("识别失败");
    step({"识别", false, view.error, ""});
    return std::nullopt;
  }
  return std::move(outcome.identity);
}

// Copies the identity into the view. With no clients the group text is a fixed notice; otherwise
// it reads like "Gemini 分组 → A / B".
void App::fillIdentityView(const setup::Identity& id, const std::string& key, IdentifyView& view) const {
  view.ok = true;
  for (const auto& o : id.Lines) view.lines.push_back(lineView(o));
  view.selectedLine = id.Selected;
  view.lineChoice = id.LineChoice();
  view.lineNote = id.LineNote();
  view.platform = id.Platform;
  view.modelCount = static_cast<int>(id.Models.size());
  view.warnings = id.Warnings;
  view.unsupportedReason = id.UnsupportedReason;
  view.geminiModels = id.GeminiModels;
  view.geminiDefault = id.GeminiDefault;
  std::vector<std::string> names;
  for (const auto& c : id.Clients) {
    view.clients.push_back({c, clientName(c)});
    names.push_back(clientName(c));
  }
  view.group = groupOf(id.Platform);
  view.groupText =
      id.Clients.empty() ? std::string("暂不支持一键配置") : view.group + " → " + core::Join(names, " / ");
  view.balance = balanceOf(id.Usage);
  // Has to stay last: it masks only what the fields hold at this moment, so a service text filled
  // in after it would show unmasked.
  maskServiceTexts(view, key);
}

// The identification counts as successful only if it leaves at least one client to configure.
// Otherwise a second, failed step gives the reason, with a code that tells a group lacking a chat
// model from an unsupported group.
void App::identitySteps(const setup::Identity& id) {
  step({"识别", !id.Clients.empty(), identifyDetail(id), ""});
  if (id.Clients.empty()) {
    std::string_view code =
        id.UnsupportedReason == setup::kNoGeminiChatModel ? kNoChatModelCode : kUnsupportedGroupCode;
    step({"选择客户端", false, id.UnsupportedReason, std::string(code)});
  }
}

}  // namespace app
