/*
 * Runs CheckKey over accepted and refused keys and compares part of each message, so the position
 * and code point are pinned while the rest of the wording may change.
 */
#include "api/key_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace api {
namespace {

constexpr const char* kBody = "sk-demo-0123456789abcdef";

TEST(CheckKey, AcceptsWhatAKeyMayHoldRefusesTheRestByPosition) {
  using namespace std::string_literals;
  struct Case {
    std::string key;
    std::string want;  // "" when accepted, else a part of the message
  };
  // The key with a NUL needs the s suffix, since a plain literal would end there. "\xff" is split
  // from "def" because a hexadecimal escape would take those letters as further digits.
  const Case cases[] = {
      {kBody, ""},
      {"sk-a\"b\\c<d&e'f", ""},
      {"sk-中文-密钥é", ""},
      {"", ""},
      {"sk-abc\r\nX-Injected: yes", "第 7 个字符是控制字符（U+000D"},
      {"sk-abc\0def"s, "第 7 个字符是控制字符（U+0000"},
      {"sk-abc\tdef", "U+0009"},
      {"sk-abc\x7f", "U+007F"},
      {"sk-中\u0085", "第 5 个字符是控制字符（U+0085"},  // counted in characters, not bytes
      {"sk-abc def", "第 7 个字符是空白或看不见的字符（U+0020）"},
      {"sk-abc\u00a0def", "U+00A0"},
      {"sk-abc\u200bdef", "U+200B"},
      {"sk-abc\u202edef", "U+202E"},
      {"\ufeffsk-abc", "第 1 个字符是空白或看不见的字符（U+FEFF）"},
      {"sk-abc\u3000def", "U+3000"},
      {"sk-abc\ufffd", "U+FFFD"},
      {"sk-abc\xff"
       "def",
       "第 7 个字符不是有效的文字编码"},
      {"sk-abc\xe4\xb8", "第 7 个字符不是有效的文字编码"},
  };
  for (const Case& c : cases) {
    auto got = CheckKey(c.key);
    if (c.want.empty()) {
      EXPECT_TRUE(got) << c.key << ": " << got.error().Message();
      continue;
    }
    // An assertion that stops the test, because reading error() below requires a refusal.
    ASSERT_FALSE(got) << c.key;
    const std::string& m = got.error().Message();
    EXPECT_NE(m.find(c.want), std::string::npos) << m;
    EXPECT_NE(m.find("重新复制完整的 Key"), std::string::npos) << m;
    EXPECT_EQ(m.find("sk-abc"), std::string::npos) << "the message never quotes the key: " << m;
  }
}

}  // namespace
}  // namespace api
