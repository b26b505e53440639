/*
 * Checks the exact sentence produced for each kind of error, so a change of wording or of rule
 * order shows up here. Errors are built with the same MakeNetError and MakeError constructors,
 * passed to Humanize and compared as whole strings. The tables move from transport failures
 * through certificate and proxy failures to service answers, and end with errors that carry no
 * known detail.
 */
#include "api/humanize.hpp"

#include <gtest/gtest.h>

#include "api/errors.hpp"
#include "core/settings.hpp"
#include "platform/http.hpp"

namespace api {
namespace {

// These sentences are written out again because the originals have internal linkage; a change of
// wording must be made in both places.
const std::string kTimeoutText = "连接 quelto 超时。请检查网络；如果开了代理/加速器，换个节点或关掉再试。";
const std::string kUnreachableText =
    "连不上 quelto 服务器。请检查网络是否正常；如果开了代理/加速器，换个节点或关掉再试。";
const std::string kProxyLoginText =
    "代理服务器要求登录（HTTP "
    "407）。请在系统的代理设置里填好代理的账号和密码，或关掉代理、换一个不需要登录的代理后再试。";

// The type is left empty, as the wording depends only on status, code and message.
core::Error serviceError(int status, std::string code, std::string message) {
  return MakeError(Error{status, std::move(code), "", std::move(message)});
}

TEST(HumanizeTest, InvalidKeyMessageNamesTheKeyPrefix) {
  EXPECT_EQ(InvalidKeyMessage(), "Key 无效。请到网站「API 密钥」页面重新复制完整的 Key（以 " +
                                     core::GetSettings().keyPrefix + " 开头）。");
  // Besides the comparison with the current settings, this fixes the prefix itself as "sk-", so
  // the test fails if the settings in force name another one.
  EXPECT_NE(InvalidKeyMessage().find("（以 sk- 开头）"), std::string::npos);
}

TEST(HumanizeTest, NoErrorAndTransportFailures) {
  EXPECT_EQ(Humanize(std::nullopt), "");
  const core::Error refused("connection refused");
  struct Case {
    const char* name;
    core::Error err;
    std::string want;
  };
  // A cancellation counts as unreachable because IsTimeout is false for it. The wrapped deadline
  // shows that the outer prefix "读取失败：" is dropped from the sentence.
  const Case cases[] = {
      {"deadline", MakeNetError(core::ErrDeadlineExceeded()), kTimeoutText},
      {"transport time-out", MakeNetError(core::Error("operation timed out", core::ErrorKind::Timeout)),
       kTimeoutText},
      {"wrapped deadline", core::Error::Wrap("读取失败：", MakeNetError(core::ErrDeadlineExceeded())),
       kTimeoutText},
      {"refused", MakeNetError(refused), kUnreachableText},
      {"cancelled", MakeNetError(core::ErrCanceled()), kUnreachableText},
      // A bare deadline without a NetError is not a transport failure.
      {"bare deadline", core::ErrDeadlineExceeded(), "context deadline exceeded"},
  };
  for (const Case& c : cases) EXPECT_EQ(Humanize(c.err), c.want) << c.name;
}

// A refused certificate or a proxy that wants a login is not the line's
// fault: each has its own sentence, never "cannot connect".
TEST(HumanizeTest, CertificateAndProxyLoginFailures) {
  using platform::HttpFailure;
  auto failed = [](HttpFailure::Reason reason,
                   HttpFailure::Certificate why = HttpFailure::Certificate::Unknown) {
    // Humanize needs an HttpFailure and a NetError on the same chain. The failure is attached to
    // the cause and MakeNetError wraps it, so both are found from the outer error. The message
    // text plays no part in the choice.
    return MakeNetError(
        core::Error::WithDetail("GET https://api.quelto.com/v1/models: TLS", HttpFailure{reason, why}));
  };
  // The closing advice is common to all certificate cases; only the bracketed reason before it
  // varies, and it is absent when the reason is Unknown.
  const std::string tail =
      "。请把系统的日期和时间调准，关掉杀毒软件的 HTTPS 扫描，或换一个网络后再试；换线路没有用。";
  struct Case {
    const char* name;
    core::Error err;
    std::string want;
  };
  // The proxy login is reached by two routes that must read the same: a transport failure with
  // that reason, and a service record with status 407. The second goes through the status rules,
  // and the server's English text is not added as a hint.
  const Case cases[] = {
      {"out of date", failed(HttpFailure::Reason::Certificate, HttpFailure::Certificate::OutOfDate),
       "quelto 服务器的证书没有通过校验（证书不在有效期内，多半是这台电脑的日期或时间不对）" + tail},
      {"untrusted", failed(HttpFailure::Reason::Certificate, HttpFailure::Certificate::UntrustedIssuer),
       "quelto 服务器的证书没有通过校验（证书不是受信任的机构签发的，多半是杀毒软件在扫描 HTTPS，"
       "或公司网络的代理换了证书）" +
           tail},
      {"wrong name", failed(HttpFailure::Reason::Certificate, HttpFailure::Certificate::WrongName),
       "quelto 服务器的证书没有通过校验（证书上的名字与网址不符）" + tail},
      {"revoked", failed(HttpFailure::Reason::Certificate, HttpFailure::Certificate::Revoked),
       "quelto 服务器的证书没有通过校验（证书已被吊销，或无法检查它是否被吊销）" + tail},
      {"reason unknown", failed(HttpFailure::Reason::Certificate), "quelto 服务器的证书没有通过校验" + tail},
      {"proxy login on connect", failed(HttpFailure::Reason::ProxyLogin), kProxyLoginText},
      {"proxy login answer", serviceError(407, "", "Proxy Authentication Required"), kProxyLoginText},
      // Wrapped further up, the sentence stays.
      {"wrapped", core::Error::Wrap("下载失败：", failed(HttpFailure::Reason::ProxyLogin)), kProxyLoginText},
  };
  for (const Case& c : cases) EXPECT_EQ(Humanize(c.err), c.want) << c.name;
}

TEST(HumanizeTest, ServiceErrorsByCodeThenStatus) {
  // Taken from the function rather than spelled out, because its text depends on the configured
  // key prefix, which has its own test above.
  const std::string invalidKey = InvalidKeyMessage();
  struct Case {
    int status;
    const char* code;
    const char* message;
    std::string want;
  };
  // Rows with a known code show that the code outranks the status: ACCESS_LINE_NOT_ALLOWED on a
  // 403 and API_KEY_QUOTA_EXHAUSTED on a 429 get their own sentences. An unknown code falls back
  // to the status, so SOMETHING_NEW with 401 still reads as an invalid key. A hint appears only
  // for rules that allow one: "whatever" is dropped for USER_INACTIVE, while " quota used up " is
  // shown trimmed. The bare "SUBSCRIPTION_" proves that the prefix alone is enough.
  const Case cases[] = {
      {403, "ACCESS_DENIED", "IP not allowed",
       "当前网络 IP 不在这个 Key 的允许列表里。（服务器提示：IP not allowed）"},
      {403, "ACCESS_DENIED", "  ", "当前网络 IP 不在这个 Key 的允许列表里。"},
      {403, "ACCESS_DENIED", "允许列表", "当前网络 IP 不在这个 Key 的允许列表里。"},  // already said
      {403, "USER_INACTIVE", "whatever", "账户已被停用，请联系客服。"},
      {404, "USER_NOT_FOUND", "", invalidKey},
      {401, "API_KEY_EXPIRED", "expired", "这个 Key 已过期。请到网站新建一个 Key。"},
      {401, "INVALID_API_KEY", "bad key", invalidKey},
      {403, "API_KEY_DISABLED", "", "这个 Key 已被停用。请到网站「API 密钥」页面启用它，或新建一个 Key。"},
      {401, "API_KEY_REQUIRED", "", invalidKey},
      {403, "INSUFFICIENT_BALANCE", "no money", "账户余额不足。请先到网站充值，再重新检测。"},
      {403, "ACCESS_LINE_NOT_ALLOWED", "line cn not allowed",
       "你的分组不能使用这条线路。（服务器提示：line cn not allowed）"},
      {429, "API_KEY_QUOTA_EXHAUSTED", " quota used up ",
       "这个 Key 的额度已用完。请到网站调高该 Key 的额度，或新建一个 Key。（服务器提示：quota used up）"},
      {429, "INVALID_AUTH_RATE_LIMITED", "slow down", "Key 输错次数太多，请等几分钟再试。"},
      {402, "SUBSCRIPTION_EXPIRED", "", "订阅不可用或已到期。"},
      {402, "SUBSCRIPTION_", "plan ended", "订阅不可用或已到期。（服务器提示：plan ended）"},
      {401, "SOMETHING_NEW", "who knows", invalidKey},
      {429, "", "", "请求太频繁或额度已用完，请稍后再试。"},
      {429, "", "rate limited", "请求太频繁或额度已用完，请稍后再试。（服务器提示：rate limited）"},
      {503, "", "", "服务器暂时不可用（503），请稍后再试。"},
      {502, "", "Bad Gateway", "服务器暂时不可用（502），请稍后再试。（服务器提示：Bad Gateway）"},
      {500, "", "500", "服务器暂时不可用（500），请稍后再试。"},  // the filled-in text holds it
      {404, "", "not found", "not found（HTTP 404）"},
      {404, "", "", "请求失败（HTTP 404）"},
      {400, "invalid_api_key", "bad", "bad（HTTP 400）"},  // codes are case-sensitive
      {400, "UNKNOWN", "bad request", "bad request（HTTP 400）"},
  };
  for (const Case& c : cases) {
    // Status and code are printed on failure because these rows have no name.
    EXPECT_EQ(Humanize(serviceError(c.status, c.code, c.message)), c.want) << c.status << " " << c.code;
  }
}

TEST(HumanizeTest, OtherErrorsKeepTheirText) {
  // A decoding error carries neither a NetError nor a service record, so its message must come
  // back unchanged, including the prefix added by Wrap.
  const core::Error decode =
      core::Error::Wrap("响应不是预期的 JSON：", core::Error("[json.exception.parse_error.101] ..."));
  EXPECT_EQ(Humanize(decode), decode.Message());
  // A service error wrapped further up is still worded as a service error.
  EXPECT_EQ(Humanize(core::Error::Wrap("下载失败：", serviceError(503, "", ""))),
            "服务器暂时不可用（503），请稍后再试。");
}

}  // namespace
}  // namespace api
