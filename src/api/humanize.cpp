/*
 * Picks one user-facing sentence for an error by looking at the details on its chain, from the
 * most specific to the least. A transport failure with a known reason comes first, then other
 * transport failures, then service answers, and an error with none of these keeps its own message.
 * Service answers are worded by error code before status, because one status covers several
 * causes. The server's own words are appended only where a rule allows it.
 */
#include "api/humanize.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "api/errors.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "platform/http.hpp"

namespace api {

namespace {

constexpr std::string_view kTimeout =
    "连接 quelto 超时。请检查网络；如果开了代理/加速器，换个节点或关掉再试。";
constexpr std::string_view kUnreachable =
    "连不上 quelto 服务器。请检查网络是否正常；如果开了代理/加速器，换个节点或关掉再试。";

// Neither sentence suggests the other line: both lines go through the same
// clock, scanner and proxy of this computer.
constexpr std::string_view kProxyLogin =
    "代理服务器要求登录（HTTP 407）。请在系统的代理设置里填好代理的账号和密码，或关掉代理、"
    "换一个不需要登录的代理后再试。";

std::string certificateSentence(platform::HttpFailure::Certificate why) {
  using Certificate = platform::HttpFailure::Certificate;
  std::string_view reason;
  // There is no default, so a compiler that warns about unhandled enumerators can point out a new
  // one. Unknown leaves the reason empty, and the sentence still reads correctly without the
  // bracketed part.
  switch (why) {
    case Certificate::OutOfDate:
      reason = "（证书不在有效期内，多半是这台电脑的日期或时间不对）";
      break;
    case Certificate::UntrustedIssuer:
      reason = "（证书不是受信任的机构签发的，多半是杀毒软件在扫描 HTTPS，或公司网络的代理换了证书）";
      break;
    case Certificate::WrongName:
      reason = "（证书上的名字与网址不符）";
      break;
    case Certificate::Revoked:
      reason = "（证书已被吊销，或无法检查它是否被吊销）";
      break;
    case Certificate::Unknown:
      break;
  }
  return "quelto 服务器的证书没有通过校验" + std::string(reason) +
         "。请把系统的日期和时间调准，关掉杀毒软件的 HTTPS 扫描，或换一个网络后再试；换线路没有用。";
}

// The base sentence, followed by the server's own words unless they add nothing.
std::string withHint(std::string base, std::string_view serverMessage) {
  // The containment test stops repetition: a 500 answer whose message is just "500" adds nothing
  // to a base that already reads "（500）".
  if (serverMessage.empty() || base.find(serverMessage) != std::string::npos) return base;
  return base + "（服务器提示：" + std::string(serverMessage) + "）";
}

// The sentence for a known error code; nullopt for any other code.
std::optional<std::string> byCode(std::string_view code, std::string_view msg) {
  struct Rule {
    std::string_view code;
    std::string_view text;  // empty: the invalid-key message
    bool hint;
  };
  // Keep the size equal to the number of rows. A larger size would add a row with an empty code,
  // which would match answers without a code and word them all as an invalid key.
  static constexpr std::array<Rule, 11> kRules{{
      {"ACCESS_DENIED", "当前网络 IP 不在这个 Key 的允许列表里。", true},
      {"USER_INACTIVE", "账户已被停用，请联系客服。", false},
      {"USER_NOT_FOUND", "", false},
      {"API_KEY_EXPIRED", "这个 Key 已过期。请到网站新建一个 Key。", false},
      {"INVALID_API_KEY", "", false},
      {"API_KEY_DISABLED", "这个 Key 已被停用。请到网站「API 密钥」页面启用它，或新建一个 Key。", false},
      {"API_KEY_REQUIRED", "", false},
      {"INSUFFICIENT_BALANCE", "账户余额不足。请先到网站充值，再重新检测。", false},
      {"ACCESS_LINE_NOT_ALLOWED", "你的分组不能使用这条线路。", true},
      {"API_KEY_QUOTA_EXHAUSTED", "这个 Key 的额度已用完。请到网站调高该 Key 的额度，或新建一个 Key。", true},
      {"INVALID_AUTH_RATE_LIMITED", "Key 输错次数太多，请等几分钟再试。", false},
  }};
  for (const Rule& r : kRules) {
    if (r.code != code) continue;
    if (r.text.empty()) return InvalidKeyMessage();
    return r.hint ? withHint(std::string(r.text), msg) : std::string(r.text);
  }
  if (code.starts_with("SUBSCRIPTION_")) return withHint("订阅不可用或已到期。", msg);
  return std::nullopt;
}

std::string serviceSentence(const api::Error& e) {
  // Trimmed first, so a message of blanks counts as no message in the hint and in the final
  // fallback.
  std::string_view msg = core::TrimSpace(e.Message);
  if (auto s = byCode(e.Code, msg)) return *std::move(s);
  if (e.Status == 401) return InvalidKeyMessage();
  if (e.Status == 407) return std::string(kProxyLogin);
  if (e.Status == 429) return withHint("请求太频繁或额度已用完，请稍后再试。", msg);
  if (e.Status >= 500) return withHint(core::Sprintf("服务器暂时不可用（%d），请稍后再试。", e.Status), msg);
  if (msg.empty()) return core::Sprintf("请求失败（HTTP %d）", e.Status);
  // The precision is passed because a string_view need not end in a NUL.
  return core::Sprintf("%.*s（HTTP %d）", static_cast<int>(msg.size()), msg.data(), e.Status);
}

}  // namespace

std::string InvalidKeyMessage() {
  return "Key 无效。请到网站「API 密钥」页面重新复制完整的 Key（以 " + core::GetSettings().keyPrefix +
         " 开头）。";
}

std::string Humanize(const core::Error& err) {
  // Both details are required, so an HttpFailure outside a NetError is not worded here. This has
  // to precede the general test below, which would otherwise answer "cannot connect" for a refused
  // certificate.
  if (const auto* failure = err.As<platform::HttpFailure>();
      failure != nullptr && err.As<NetError>() != nullptr) {
    if (failure->reason == platform::HttpFailure::Reason::ProxyLogin) return std::string(kProxyLogin);
    return certificateSentence(failure->certificate);
  }
  // The time-out question is asked only once a NetError is found; a bare deadline error falls
  // through and keeps its own text.
  if (err.As<NetError>() != nullptr) return std::string(IsTimeout(err) ? kTimeout : kUnreachable);
  if (const api::Error* e = err.As<api::Error>()) return serviceSentence(*e);
  return err.Message();
}

std::string Humanize(const std::optional<core::Error>& err) {
  return err ? Humanize(*err) : std::string();
}

}  // namespace api
