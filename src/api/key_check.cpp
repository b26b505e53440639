/*
 * Walks a key one UTF-8 character at a time and stops at the first one it refuses, reporting its
 * position and, for a decoded character, its code point. An empty key passes, so callers must test
 * for emptiness themselves.
 */
#include "api/key_check.hpp"

#include "core/text.hpp"
#include "core/utf.hpp"

namespace api {

namespace {

bool controlChar(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// White space and the invisible characters that copying from a web page or
// a chat sometimes carries along.
bool blankOrInvisible(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0xAD || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
         c == 0x3000 || c == 0xFEFF || c == 0xFFFD;
}

constexpr const char* kCopyAgain = "请到网站「API 密钥」页面重新复制完整的 Key。";

}  // namespace

core::Status CheckKey(std::string_view key) {
  int position = 0;
  for (size_t i = 0; i < key.size();) {
    size_t len = 0;
    const char32_t c = core::DecodeUtf8At(key, i, len);
    // Counted from one and in characters, so a three-byte character advances it by one.
    ++position;
    // The length tells a decoding failure from a real U+FFFD, which takes three bytes and is
    // refused further down as an invisible character.
    if (c == 0xFFFD && len == 1) {
      return core::Fail(core::Sprintf("Key 的第 %d 个字符不是有效的文字编码，%s", position, kCopyAgain));
    }
    if (controlChar(c)) {
      return core::Fail(core::Sprintf("Key 的第 %d 个字符是控制字符（U+%04X），Key 里不会有它。%s", position,
                                      static_cast<unsigned>(c), kCopyAgain));
    }
    if (blankOrInvisible(c)) {
      return core::Fail(core::Sprintf("Key 的第 %d 个字符是空白或看不见的字符（U+%04X），Key 里不会有它。%s",
                                      position, static_cast<unsigned>(c), kCopyAgain));
    }
    i += len;
  }
  return {};
}

}  // namespace api
