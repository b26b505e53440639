#include "merge/json_tokenizer.hpp"

#include <cstdint>
#include <cstring>

#include "core/text.hpp"

namespace merge {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// True when one of the 8 bytes of w is zero.
constexpr uint64_t hasZero(uint64_t w) { return (w - kOnes) & ~w & kHighs; }

// True when all 8 bytes at p are printable ASCII other than `"` and `\`:
// the common run inside a string, taken a word at a time.
bool plainWord(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  uint64_t special = ((w - 0x2020202020202020ULL) | w) & kHighs;  // < 0x20 or >= 0x80
  special |= hasZero(w ^ (kOnes * '"')) | hasZero(w ^ (kOnes * '\\'));
  return special == 0;
}

unsigned char byteAt(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Length of the valid UTF-8 sequence of 2 to 4 bytes at s[i], or 0.
size_t utf8SeqLen(std::string_view s, size_t i) {
  unsigned char c = byteAt(s, i);
  size_t left = s.size() - i;
  auto cont = [&](size_t k) { return (byteAt(s, i + k) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    unsigned char d = byteAt(s, i + 1);
    if (c == 0xE0 && d < 0xA0) return 0;   // overlong
    if (c == 0xED && d >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    unsigned char d = byteAt(s, i + 1);
    if (c == 0xF0 && d < 0x90) return 0;  // overlong
    if (c == 0xF4 && d >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// Whether the \u escape with these four hex digits is one the writer would
// produce itself: \u00xx in lower case for a control without a short escape,
// or \u2028 / \u2029.
bool plainUnicodeEscape(std::string_view hex) {
  if (hex == "2028" || hex == "2029") return true;
  if (hex[0] != '0' || hex[1] != '0' || (hex[2] != '0' && hex[2] != '1')) return false;
  if (isHex(hex[3]) && hex[3] >= 'A' && hex[3] <= 'F') return false;
  int v = (hex[2] - '0') * 16 + (isDigit(hex[3]) ? hex[3] - '0' : hex[3] - 'a' + 10);
  return v != '\b' && v != '\f' && v != '\n' && v != '\r' && v != '\t';
}

}  // namespace

void jsonTokenizer::skipSpace() {
  while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
}

int jsonTokenizer::peek() {
  skipSpace();
  return pos_ < s_.size() ? byteAt(s_, pos_) : -1;
}

core::Error jsonTokenizer::errorAt(size_t pos, std::string_view what) const {
  size_t line = 1;
  size_t col = 1;
  for (size_t i = 0; i < pos && i < s_.size(); ++i) {
    if (s_[i] == '\n') {
      ++line;
      col = 1;
    } else if ((byteAt(s_, i) & 0xC0) != 0x80) {
      ++col;
    }
  }
  return core::Error(core::Sprintf("JSON 语法错误：第 %zu 行第 %zu 列", line, col) + std::string(what));
}

core::Error jsonTokenizer::errorHere(std::string_view what) const { return errorAt(pos_, what); }

core::Error jsonTokenizer::unexpectedEnd() const {
  return core::Error("JSON 语法错误：内容不完整，在结尾处意外结束");
}

core::Result<jsonToken> jsonTokenizer::next() {
  if (peek() < 0) return jsonToken{};
  char c = s_[pos_];
  switch (c) {
    case '{':
    case '}':
    case '[':
    case ']':
    case ':':
    case ',':
      ++pos_;
      return jsonToken{jsonTokenKind::Delim, c, false, s_.substr(pos_ - 1, 1)};
    case '"':
      return scanString();
    case 't':
    case 'f':
    case 'n':
      return scanLiteral();
    default:
      if (c == '-' || isDigit(c)) return scanNumber();
  }
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) return core::Fail(errorHere(core::Sprintf("出现意外的字符 '%c'", c)));
  return core::Fail(errorHere(core::Sprintf("出现意外的字节 0x%02X", u)));
}

core::Result<jsonToken> jsonTokenizer::scanString() {
  size_t start = pos_++;
  bool plain = true;
  const size_t n = s_.size();
  while (true) {
    while (pos_ + 8 <= n && plainWord(s_.data() + pos_)) pos_ += 8;
    if (pos_ >= n) return core::Fail(unexpectedEnd());
    unsigned char c = byteAt(s_, pos_);
    if (c == '"') break;
    if (c < 0x20) return core::Fail(errorHere("的字符串里有未转义的控制字符"));
    if (c == '\\') {
      if (pos_ + 1 >= n) return core::Fail(unexpectedEnd());
      char e = s_[pos_ + 1];
      if (e == '"' || e == '\\' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
        pos_ += 2;
      } else if (e == '/') {
        plain = false;
        pos_ += 2;
      } else if (e == 'u') {
        if (pos_ + 6 > n) return core::Fail(unexpectedEnd());
        std::string_view hex = s_.substr(pos_ + 2, 4);
        for (char h : hex) {
          if (!isHex(h)) return core::Fail(errorHere("的字符串里有无效的 \\u 转义"));
        }
        if (!plainUnicodeEscape(hex)) plain = false;
        pos_ += 6;
      } else {
        return core::Fail(errorHere("的字符串里有无效的转义"));
      }
      continue;
    }
    if (c < 0x80) {
      ++pos_;
      continue;
    }
    size_t len = utf8SeqLen(s_, pos_);
    if (len == 0) {
      plain = false;  // invalid UTF-8: the writer puts U+FFFD there
      ++pos_;
      continue;
    }
    if (len == 3 && c == 0xE2 && byteAt(s_, pos_ + 1) == 0x80 &&
        (byteAt(s_, pos_ + 2) == 0xA8 || byteAt(s_, pos_ + 2) == 0xA9)) {
      plain = false;  // U+2028 / U+2029 are written escaped
    }
    pos_ += len;
  }
  ++pos_;
  return jsonToken{jsonTokenKind::String, 0, plain, s_.substr(start, pos_ - start)};
}

core::Result<jsonToken> jsonTokenizer::scanNumber() {
  size_t start = pos_;
  const size_t n = s_.size();
  auto digits = [&]() {
    size_t from = pos_;
    while (pos_ < n && isDigit(s_[pos_])) ++pos_;
    return pos_ > from;
  };
  auto bad = [&]() {
    if (pos_ >= n) return unexpectedEnd();
    return errorHere("的数字格式不对");
  };
  if (s_[pos_] == '-') ++pos_;
  if (pos_ < n && s_[pos_] == '0') {
    ++pos_;
  } else if (!digits()) {
    return core::Fail(bad());
  }
  if (pos_ < n && s_[pos_] == '.') {
    ++pos_;
    if (!digits()) return core::Fail(bad());
  }
  if (pos_ < n && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < n && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
    if (!digits()) return core::Fail(bad());
  }
  return jsonToken{jsonTokenKind::Number, 0, false, s_.substr(start, pos_ - start)};
}

core::Result<jsonToken> jsonTokenizer::scanLiteral() {
  for (std::string_view word : {"true", "false", "null"}) {
    if (s_.substr(pos_, word.size()) == word) {
      pos_ += word.size();
      return jsonToken{jsonTokenKind::Literal, 0, false, s_.substr(pos_ - word.size(), word.size())};
    }
    if (word.starts_with(s_.substr(pos_)) && word[0] == s_[pos_]) return core::Fail(unexpectedEnd());
  }
  return core::Fail(errorHere("出现无法识别的值"));
}

}  // namespace merge
