/*
 * Turns a key into an Identity in a fixed order: probe both lines, fetch usage through a line that
 * worked, then derive line, models, platform and clients from those answers. Later steps read
 * fields that earlier ones filled, so reordering them changes the result. A recognised platform in
 * the usage answer overrides the inferred one, and the Gemini step may still empty a client list
 * that was already decided. The two basis methods explain the outcome afterwards from the stored
 * fields alone, without another request.
 */
#include "setup/identify.hpp"

#include <chrono>

#include "core/text.hpp"
#include "gen/gemini.hpp"

namespace setup {

namespace {

constexpr std::string_view kLineNotAllowed = "ACCESS_LINE_NOT_ALLOWED";
// Applies to each usage request separately, so two working lines that both stall can add up to
// about 30 seconds.
constexpr auto kUsageTimeout = std::chrono::seconds(15);

// The message of a failed identification: the default line's error, unless
// the default line is merely not allowed for this group and the domestic line
// got a real answer with another complaint (a bad key, say), which then says more.
std::string failureMessage(const api::LineProbe& def, const api::LineProbe& cn) {
  // With ACCESS_LINE_NOT_ALLOWED on the default line and a 401 INVALID_API_KEY on the domestic
  // one, the domestic error is returned. A domestic probe with Status 0 got no answer, so the
  // default line's error stays.
  if (def.Code == kLineNotAllowed && cn.Status > 0 && cn.Code != kLineNotAllowed) return cn.Error;
  return def.Error;
}

// Tries the working lines in probe order, default first. A failed request only moves on to the
// next line, and nullopt leaves the identification valid, just without usage data.
std::optional<api::Usage> firstUsage(const core::Context& ctx, const api::Client& client,
                                     std::string_view key, const std::array<api::LineProbe, 2>& probes) {
  for (const auto& probe : probes) {
    if (!probe.OK) continue;
    auto usage = client.FetchUsage(ctx.WithTimeout(kUsageTimeout), probe.Line.BaseURL, key);
    if (usage) return std::move(*usage);
  }
  return std::nullopt;
}

}  // namespace

IdentifyOutcome Identify(const core::Context& ctx, const api::Client& client, std::string_view key,
                         const Lines& lines) {
  IdentifyOutcome out;
  if (key.empty()) {
    out.error = core::Error("请先粘贴 Key");
    return out;
  }
  auto probes = ProbeLines(ctx, client, key, lines);
  Identity id;
  id.Probes.assign(probes.begin(), probes.end());
  if (!probes[0].OK && !probes[1].OK) {
    IdentifyError detail{failureMessage(probes[0], probes[1]), id.Probes};
    // Copied out first because the order in which call arguments are evaluated is unspecified:
    // detail could already be moved from when its Message is read.
    std::string message = detail.Message;
    out.error = core::Error::WithDetail(std::move(message), std::move(detail));
    out.identity = std::move(id);
    return out;
  }

  id.Usage = firstUsage(ctx, client, key, probes);
  // A missing Remaining means unknown and gives no warning, and 0.001 gives none either.
  if (id.Usage && id.Usage->Remaining && *id.Usage->Remaining == 0) {
    id.Warnings.emplace_back("账户余额/额度为 0，配置可以写入，但使用前需要先充值");
  }
  id.Lines = buildLineOptions(id.Usage, lines, probes);
  // At least one probe is OK here, so "cn" is a working line whenever the default is not. Models
  // must follow the same condition, or they would describe a line other than the selected one.
  id.Selected = probes[0].OK ? "default" : "cn";
  id.Models = probes[0].OK ? probes[0].Models : probes[1].Models;

  // Inference runs even when the service states a platform: it is the fallback, and Counts is
  // still shown by InferenceBasis.
  auto inferred = gen::InferPlatform(id.Models);
  id.Platform = inferred.platform;
  id.Confident = inferred.confident;
  id.Counts = inferred.counts;
  if (id.Usage) {
    std::string stated(core::TrimSpace(id.Usage->Platform));
    // Only surrounding space is forgiven. "OpenAI" is not valid, for example, so the inferred
    // platform and its confidence stand.
    if (gen::Valid(stated)) {
      id.Platform = stated;
      id.Confident = true;
      id.PlatformFromServer = true;
    }
  }

  std::optional<api::ClientSupport> support;
  if (id.Usage) support = id.Usage->ClientSupport;
  auto allowed = ClientsForSupport(id.Platform, id.Confident, support);
  id.Clients = std::move(allowed.clients);
  id.UnsupportedReason = std::move(allowed.reason);

  // Skipped when no client is left, so the reason given by ClientsForSupport is not overwritten.
  if (id.Platform == gen::kGemini && !id.Clients.empty()) {
    id.GeminiModels = gen::GeminiChatModels(id.Models);
    id.GeminiDefault = gen::DefaultGeminiModel(id.GeminiModels);
    if (id.GeminiModels.empty()) {
      id.Clients.clear();
      id.UnsupportedReason = std::string(kNoGeminiChatModel);
    }
  }
  out.identity = std::move(id);
  return out;
}

std::string Identity::InferenceBasis() const {
  std::vector<std::string> parts;
  // Walking the platform list instead of Counts fixes the order of the parts by that list.
  for (const auto& p : gen::Platforms()) {
    auto it = Counts.find(p);
    if (it != Counts.end() && it->second > 0) parts.push_back(core::Sprintf("%s×%d", p.c_str(), it->second));
  }
  if (parts.empty()) parts.emplace_back("没有可识别的模型名");
  // PlatformFromServer is tested first because Identify sets Confident along with it; the other
  // order would hide the service as the source.
  const char* basis = PlatformFromServer ? "服务端返回" : Confident ? "确定" : "推断，不确定";
  std::string text = core::Sprintf("模型 %d 个：%s（%s）", static_cast<int>(Models.size()),
                                   core::Join(parts, " ").c_str(), basis);
  if (Usage && Usage->ClientSupport && !Usage->ClientSupport->AllowedClients.empty()) {
    text += "；允许客户端：" + core::Join(Usage->ClientSupport->AllowedClients, "、");
  }
  return text;
}

std::string Identity::GeminiBasis() const {
  if (Platform != gen::kGemini) return "";
  std::vector<std::string> excluded;
  for (const auto& m : Models) {
    // Reasons are worked out again from Models, since Identify stores only the models that were
    // kept.
    std::string reason = gen::GeminiNonChatReason(m);
    if (!reason.empty()) excluded.push_back(m + "（" + reason + "）");
  }
  std::string text = core::Sprintf("Gemini CLI 候选模型 %d 个", static_cast<int>(GeminiModels.size()));
  if (!GeminiDefault.empty()) text += "，默认 " + GeminiDefault;
  if (!excluded.empty()) text += "；排除不能对话的：" + core::Join(excluded, "、");
  return text;
}

}  // namespace setup
