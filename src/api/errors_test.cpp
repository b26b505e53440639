/*
 * Pins how a failed answer's body becomes an Error record and how the error values built from such
 * records behave on a core::Error chain. The parsing tests feed parseError fixed bodies and
 * compare the fields. The masking tests slide a key across the 200-byte cut and search what
 * remains for pieces of it. The last tests wrap MakeError and MakeNetError values again and check
 * that the typed detail, the message and the time-out verdict are still found.
 */
#include "api/errors.hpp"

#include <gtest/gtest.h>

#include "core/context.hpp"
#include "core/utf.hpp"

namespace api {
namespace {

TEST(ParseError, EveryBodyShape) {
  // 6 + 4987 + 7 bytes make a page of 5000, far over the 200-byte limit; the expected message
  // keeps "<html>" and 194 of the x's.
  const std::string html = "<html>" + std::string(4987, 'x') + "</html>";
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string code, type, message;
  };
  // A nested member wins over its top-level namesake only when it is a non-empty string. At the
  // top level a numeric code is merely ignored, but a message or type of another kind turns the
  // whole body into plain text, so even the code "C" is dropped. An empty message also falls back
  // to the whole body, yet there the code "RATE" stays.
  const Case cases[] = {
      {"nested error object", 401, R"({"error":{"code":"INVALID_API_KEY","message":"bad key"}})",
       "INVALID_API_KEY", "", "bad key"},
      {"nested object overrides top level", 403,
       R"({"code":"A","message":"outer","type":"t1","error":{"code":"B","message":"inner","type":"t2"}})",
       "B", "t2", "inner"},
      {"nested empty or non-string members are ignored", 403,
       R"({"code":"A","message":"outer","error":{"code":5,"message":"","type":null}})", "A", "", "outer"},
      {"flat body", 400, R"({"code":"INVALID_API_KEY","message":"m","type":"auth"})", "INVALID_API_KEY",
       "auth", "m"},
      {"error as text", 500, R"({"error":"upstream down"})", "", "", "upstream down"},
      {"error text does not replace a message", 500, R"({"message":"m","error":"e"})", "", "", "m"},
      {"numeric code is ignored", 401, R"({"code":401,"message":"x"})", "", "", "x"},
      {"non-string message: the whole body", 400, R"({"message":5})", "", "", R"({"message":5})"},
      {"non-string type: the whole body", 400, R"({"code":"C","type":1})", "", "",
       R"({"code":"C","type":1})"},
      {"empty message keeps the code found", 429, R"({"code":"RATE","message":""})", "RATE", "",
       R"({"code":"RATE","message":""})"},
      {"plain text is trimmed", 503, "  service unavailable\n", "", "", "service unavailable"},
      {"html page is cut at 200 bytes", 502, html, "", "", html.substr(0, 200) + "…"},
      {"empty body", 502, "", "", "", ""},
      {"top-level array is not an error object", 400, "[1,2]", "", "", "[1,2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Error e = parseError(c.status, c.body);
    EXPECT_EQ(e.Status, c.status);
    EXPECT_EQ(e.Code, c.code);
    EXPECT_EQ(e.Type, c.type);
    EXPECT_EQ(e.Message, c.message);
  }
}

TEST(ParseError, CutKeepsWholeCharacters) {
  // 199 ASCII bytes, then 3-byte characters: the 200-byte cut falls inside one.
  std::string body = std::string(199, 'a') + "服务器错误";
  // The first Chinese character takes bytes 199 to 201, so a cut at 200 would keep only its lead
  // byte. The parser must drop that byte and end after the 199 letters.
  Error e = parseError(500, body);
  EXPECT_EQ(e.Message, std::string(199, 'a') + "…");
}

TEST(ParseError, BodyInAnotherEncodingBecomesValidText) {
  // "服务器错误" in GBK, as a proxy's error page might send it.
  Error e = parseError(502, "\xB7\xFE\xCE\xF1\xC6\xF7\xB4\xED\xCE\xF3");
  // Only validity and non-emptiness are required, not a particular replacement text, so the
  // conversion may change without breaking this test.
  EXPECT_TRUE(core::ValidUtf8(e.Message)) << e.Message;
  EXPECT_FALSE(e.Message.empty());
}

// Whether `text` holds, in clear, any 7 bytes of `key` that its mask does
// not show.
bool showsHiddenBytes(std::string_view text, std::string_view key) {
  // The mask shows at most the key's first six bytes or its last four, so a run of seven key bytes
  // in clear must include a hidden one. A key shorter than seven bytes has no such run and yields
  // false.
  for (size_t i = 0; i + 7 <= key.size(); ++i) {
    if (i + 7 <= 6 || i >= key.size() - 4) continue;
    if (text.find(key.substr(i, 7)) != std::string_view::npos) return true;
  }
  return false;
}

TEST(ParseError, MasksTheKeyBeforeTheCutWhereverItStands) {
  const std::string hostile = "sk-q\"b\\s<a&t中文é-0123456789";
  struct Case {
    const char* what;
    std::string key;
    std::string form;  // how the body holds the key
  };
  const Case cases[] = {
      {"plain", "sk-demo-0123456789abcdef", "sk-demo-0123456789abcdef"},
      {"hostile, raw", hostile, hostile},
      {"hostile, as HTML entities", hostile, "sk-q&quot;b\\s&lt;a&amp;t中文é-0123456789"},
      {"hostile, percent-encoded", hostile, "sk-q%22b%5Cs%3Ca%26t%E4%B8%AD%E6%96%87%C3%A9-0123456789"},
  };
  for (const Case& c : cases) {
    // With the six bytes of "<html>" in front, the key starts at offsets 156 to 236. The cut at
    // 200 therefore falls after the key, at each point inside it and before it.
    for (size_t at = 150; at <= 230; ++at) {
      const std::string body = "<html>" + std::string(at, 'y') + c.form + std::string(300, 'z') + "</html>";
      // The whole body, and one that ends inside the key (as a service that
      // cut its own message would send it).
      for (const std::string& shaped : {body, body.substr(0, 6 + at + c.form.size() - 5)}) {
        const Error e = parseError(502, shaped, c.key);
        EXPECT_FALSE(showsHiddenBytes(e.Message, c.key)) << c.what << " at " << at << ": " << e.Message;
        // Masking must not lengthen the result: the limit stays 200 bytes plus the ellipsis, which
        // is added after the cut.
        EXPECT_LE(e.Message.size(), 200 + std::string("…").size());
      }
    }
  }
  // Without a key, or a key the body does not hold, the body is cut as it is.
  const std::string page = std::string(300, 'y');
  EXPECT_EQ(parseError(502, page).Message, page.substr(0, 200) + "…");
  EXPECT_EQ(parseError(502, page, "sk-demo-0123456789abcdef").Message, page.substr(0, 200) + "…");
}

TEST(ParseError, MasksTheKeyInEveryTextOfAJSONBody) {
  const std::string key = "sk-demo-0123456789abcdef";
  // Each field holds the key differently: glued to a prefix, followed by an escape that is not
  // part of it, and broken off after 16 bytes. The last form has lost the key's real end, so its
  // mask shows the six leading bytes and no tail.
  const Error e = parseError(
      401,
      R"({"error":{"code":"BAD_sk-demo-0123456789abcdef","message":"key sk-demo-0123456789abcdef%3D refused","type":"t sk-demo-01234567"}})",
      key);
  EXPECT_EQ(e.Message, "key sk-dem******cdef%3D refused");
  EXPECT_EQ(e.Code, "BAD_sk-dem******cdef");
  EXPECT_EQ(e.Type, "t sk-dem******");
}

TEST(ErrorText, WithAndWithoutCode) {
  EXPECT_EQ((Error{401, "INVALID_API_KEY", "", "bad key"}).Text(), "HTTP 401 INVALID_API_KEY: bad key");
  // The type "t" is set here but must not appear in the text.
  EXPECT_EQ((Error{502, "", "t", "Bad Gateway"}).Text(), "HTTP 502: Bad Gateway");
}

TEST(ErrorValues, SurviveWrappingAndKeepTheirCause) {
  // Wrap puts its text in front of the inner message and leaves the detail reachable, so callers
  // can add context at several levels and still branch on the record.
  core::Error svc = core::Error::Wrap("识别失败：", MakeError(Error{403, "ACCESS_DENIED", "", "ip"}));
  ASSERT_NE(svc.As<Error>(), nullptr);
  EXPECT_EQ(svc.As<Error>()->Code, "ACCESS_DENIED");
  EXPECT_EQ(svc.As<NetError>(), nullptr);
  EXPECT_EQ(svc.Message(), "识别失败：HTTP 403 ACCESS_DENIED: ip");

  // The chain has a wrap on each side of the NetError. The record's own Err must keep the inner
  // message without the outer prefix, while Is must reach the deadline error at the bottom.
  core::Error cause = core::Error::Wrap("GET x: ", core::ErrDeadlineExceeded());
  core::Error net = core::Error::Wrap("探测失败：", MakeNetError(cause));
  ASSERT_NE(net.As<NetError>(), nullptr);
  EXPECT_EQ(net.As<NetError>()->Err.Message(), "GET x: context deadline exceeded");
  EXPECT_EQ(MakeNetError(cause).Message(), cause.Message());
  EXPECT_TRUE(net.Is(core::ErrDeadlineExceeded()));
  EXPECT_EQ(net.As<Error>(), nullptr);
}

TEST(IsTimeout, TimeoutsAndDeadlinesButNotCancellation) {
  struct Case {
    const char* name;
    core::Error err;
    bool want;
  };
  // The verdict comes from the error's kind or the wrapped deadline, not from wording or status: a
  // 504 whose message says "gateway timeout" is still a service answer and gives false.
  const Case cases[] = {
      {"net time-out", MakeNetError(core::Error("GET x: timed out", core::ErrorKind::Timeout)), true},
      {"net deadline", MakeNetError(core::Error::Wrap("GET x: ", core::ErrDeadlineExceeded())), true},
      {"bare deadline", core::ErrDeadlineExceeded(), true},
      {"wrapped twice", core::Error::Wrap("a：", core::Error::Wrap("b：", core::ErrDeadlineExceeded())),
       true},
      {"net cancel", MakeNetError(core::Error::Wrap("GET x: ", core::ErrCanceled())), false},
      {"refused", MakeNetError(core::Error("GET x: connection refused")), false},
      {"service error", MakeError(Error{504, "", "", "gateway timeout"}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTimeout(c.err), c.want) << c.name;
}

}  // namespace
}  // namespace api
