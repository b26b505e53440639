/*
 * Pins the exact wording shown for each class of error: transport failures, service errors by code
 * and by status, and errors that pass through unchanged. Errors are built with the same MakeError
 * and MakeNetError used for real failures, so the detail lookup on the chain is tested along with
 * the text. The expected sentences are written out in full, which means a change of wording has to
 * be made here as well.
 */
#include "api/humanize.hpp"

#include <gtest/gtest.h>

#include "api/errors.hpp"
#include "core/settings.hpp"

namespace api {
namespace {

// Repeated here because the originals are local to the implementation file; both copies must stay
// identical byte for byte.
const std::string kTimeoutText = "连接 quelto 超时。请检查网络；如果开了代理/加速器，换个节点或关掉再试。";
const std::string kUnreachableText =
    "连不上 quelto 服务器。请检查网络是否正常；如果开了代理/加速器，换个节点或关掉再试。";

// Builds a service error from the three fields that affect the wording; the type stays empty
// because Humanize does not read it.
core::Error serviceError(int status, std::string code, std::string message) {
  return MakeError(Error{status, std::move(code), "", std::move(message)});
}

TEST(HumanizeTest, InvalidKeyMessageNamesTheKeyPrefix) {
  EXPECT_EQ(InvalidKeyMessage(), "Key 无效。请到网站「API 密钥」页面重新复制完整的 Key（以 " +
                                     core::GetSettings().keyPrefix + " 开头）。");
  // The check above takes the prefix from the settings and would pass with any value; this one
  // fixes the prefix in effect during the test as "sk-".
  EXPECT_NE(InvalidKeyMessage().find("（以 sk- 开头）"), std::string::npos);
}

TEST(HumanizeTest, NoErrorAndTransportFailures) {
  // Selects the optional overload, where no error gives an empty string.
  EXPECT_EQ(Humanize(std::nullopt), "");
  // Carries neither time-out kind, so once wrapped as a NetError it must fall to the unreachable
  // sentence.
  const core::Error refused("connection refused");
  struct Case {
    const char* name;
    core::Error err;
    std::string want;
  };
  // The fixed sentences replace the error's text entirely: in the wrapped row the outer prefix
  // disappears from the result. Cancellation is worded as unreachable because IsTimeout excludes
  // it.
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

// Rows with a known code show that the status is then ignored, and rows with an empty or unknown
// code show the fallback by status. For example, 401 with SOMETHING_NEW reaches the invalid-key
// message through its status alone, while 400 with UNKNOWN ends in the server's message plus the
// status.
TEST(HumanizeTest, ServiceErrorsByCodeThenStatus) {
  // Computed once from the function itself, so these rows test which case is chosen and leave the
  // wording to the first test.
  const std::string invalidKey = InvalidKeyMessage();
  struct Case {
    int status;
    const char* code;
    const char* message;
    std::string want;
  };
  // Messages are trimmed before use: " quota used up " appears without its blanks, and a message
  // of two blanks adds no hint. USER_INACTIVE and similar rows carry a message that must not
  // appear, since their rules allow no hint.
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
    // Prints status and code on failure, as the rows have no name.
    EXPECT_EQ(Humanize(serviceError(c.status, c.code, c.message)), c.want) << c.status << " " << c.code;
  }
}

// An error with neither typed detail keeps its full message, prefixes included. A service error
// behaves the other way: its wrapper's prefix is dropped, because the sentence is built from the
// record found on the chain.
TEST(HumanizeTest, OtherErrorsKeepTheirText) {
  const core::Error decode =
      core::Error::Wrap("响应不是预期的 JSON：", core::Error("[json.exception.parse_error.101] ..."));
  EXPECT_EQ(Humanize(decode), decode.Message());
  // A service error wrapped further up is still worded as a service error.
  EXPECT_EQ(Humanize(core::Error::Wrap("下载失败：", serviceError(503, "", ""))),
            "服务器暂时不可用（503），请稍后再试。");
}

}  // namespace
}  // namespace api
