/*
 * Cuts JSON text into tokens by moving a single offset, pos_, forward through the text. next()
 * skips white space through peek(), then picks a scanner by the first byte; a scanner starts with
 * pos_ on that byte and leaves it just past the token when it succeeds. On a failure pos_ is left
 * at the offending place, which errorHere() turns into a line and column. String bodies are
 * crossed in blocks where possible, and the same pass gathers what decides whether the literal can
 * be kept without decoding.
 */
#include "merge/json_tokenizer.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/json_string.hpp"
#include "core/text.hpp"
#include "core/utf.hpp"

namespace merge {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Advances from `pos` over the run of bytes that cannot end a plain stretch
// of a string (anything but `"`, `\` and controls below 0x20), stopping at
// the first such byte or where fewer than a block of bytes is left. Sets
// `high` when the run held a byte >= 0x80.
#if defined(__SSE2__)
size_t skipPlain(const char* p, size_t pos, size_t n, bool& high) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control = _mm_set1_epi8(0x1F);
  while (pos + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
    // There is no unsigned byte comparison in SSE2, so a control is found by min(v, 0x1F) == v,
    // which holds for the bytes 0x00 to 0x1F alone.
    __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                   _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
    unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(special));
    unsigned hi = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (stop != 0) {
      // Only bytes before the first stop may set `high`, since those after it can lie beyond the
      // closing quote. With stop = 0b1000 the mask is 0b0111, so the first three bytes count.
      high |= (hi & ((stop & -stop) - 1)) != 0;
      return pos + static_cast<size_t>(std::countr_zero(stop));
    }
    high |= hi != 0;
    pos += 16;
  }
  return pos;
}
#else
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// True when one of the 8 bytes of w is zero.
constexpr uint64_t hasZero(uint64_t w) {
  return (w - kOnes) & ~w & kHighs;
}

size_t skipPlain(const char* p, size_t pos, size_t n, bool& high) {
  while (pos + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, p + pos, 8);
    // Borrows between bytes can flag a byte that is not special. That costs only time: the caller
    // examines the byte at the returned offset itself, sets `high` for it if needed, steps over it
    // and calls again.
    uint64_t below20 = (w - 0x2020202020202020ULL) & ~w & kHighs;
    if ((below20 | hasZero(w ^ (kOnes * '"')) | hasZero(w ^ (kOnes * '\\'))) != 0) break;
    high |= (w & kHighs) != 0;
    pos += 8;
  }
  return pos;
}
#endif

unsigned char byteAt(std::string_view s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

bool hasLineSeparator(std::string_view s) {
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8. Other characters also start with E2, so
  // a mismatch resumes the search one byte further on.
  for (size_t i = s.find('\xE2'); i != std::string_view::npos; i = s.find('\xE2', i + 1)) {
    if (i + 2 < s.size() && s[i + 1] == '\x80' && (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) return true;
  }
  return false;
}

// Whether the \u escape with these four hex digits is one the writer would
// produce itself: \u00xx in lower case for a control without a short escape,
// or \u2028 / \u2029.
bool plainUnicodeEscape(std::string_view hex) {
  if (hex == "2028" || hex == "2029") return true;
  if (hex[0] != '0' || hex[1] != '0' || (hex[2] != '0' && hex[2] != '1')) return false;
  if (hex[3] >= 'A' && hex[3] <= 'F') return false;
  int v = (hex[2] - '0') * 16 + core::HexDigitValue(hex[3]);
  return v != '\b' && v != '\f' && v != '\n' && v != '\r' && v != '\t';
}

}  // namespace

void JsonTokenizer::skipSpace() {
  const size_t n = s_.size();
  if (pos_ >= n || !core::IsJsonSpace(s_[pos_])) return;
#if defined(__SSE2__)
  // Indented files put long runs of blanks between tokens.
  while (pos_ + 16 <= n) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s_.data() + pos_));
    __m128i space = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
    // The complement also sets the bits above the 16 lanes, so they are masked off. Three leading
    // blanks give the mask 0x0007, `other` 0xFFF8, and an advance of 3.
    unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(space)) & 0xFFFF;
    if (other != 0) {
      pos_ += static_cast<size_t>(std::countr_zero(other));
      return;
    }
    pos_ += 16;
  }
#endif
  while (pos_ < n && core::IsJsonSpace(s_[pos_])) ++pos_;
}

int JsonTokenizer::peek() {
  skipSpace();
  // The byte goes through unsigned char, so 0xFF comes back as 255 and cannot be taken for the -1
  // that marks the end.
  return pos_ < s_.size() ? byteAt(s_, pos_) : -1;
}

core::Error JsonTokenizer::errorAt(size_t pos, std::string_view what) const {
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

core::Error JsonTokenizer::errorHere(std::string_view what) const {
  return errorAt(pos_, what);
}

core::Error JsonTokenizer::unexpectedEnd() const {
  return core::Error("JSON 语法错误：内容不完整，在结尾处意外结束");
}

core::Result<JsonToken> JsonTokenizer::next() {
  // peek() also moves pos_ onto the byte it reports, which the scanners and errorHere() below
  // depend on.
  if (peek() < 0) return JsonToken{};
  char c = s_[pos_];
  switch (c) {
    case '{':
    case '}':
    case '[':
    case ']':
    case ':':
    case ',':
      ++pos_;
      return JsonToken{JsonTokenKind::Delim, c, false, false, s_.substr(pos_ - 1, 1)};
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

core::Result<JsonToken> JsonTokenizer::scanString() {
  size_t start = pos_++;
  bool plain = true;
  bool high = false;  // a byte >= 0x80 was seen
  const size_t n = s_.size();
  while (true) {
    // skipPlain may stop merely because less than a block is left, so the byte found here need not
    // be special; the checks below carry the scan through the tail one byte at a time.
    pos_ = skipPlain(s_.data(), pos_, n, high);
    if (pos_ >= n) return core::Fail(unexpectedEnd());
    unsigned char c = byteAt(s_, pos_);
    if (c == '"') break;
    if (c < 0x20) return core::Fail(errorHere("的字符串里有未转义的控制字符"));
    if (c != '\\') {
      high |= c >= 0x80;
      ++pos_;
      continue;
    }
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
        if (!core::IsHexDigit(h)) return core::Fail(errorHere("的字符串里有无效的 \\u 转义"));
      }
      if (!plainUnicodeEscape(hex)) plain = false;
      pos_ += 6;
    } else {
      return core::Fail(errorHere("的字符串里有无效的转义"));
    }
  }
  std::string_view body = s_.substr(start + 1, pos_ - start - 1);
  // Invalid UTF-8 is written as U+FFFD, and U+2028 / U+2029 escaped.
  const bool utf8 = !high || core::ValidUtf8(body);
  if (plain && high) plain = utf8 && !hasLineSeparator(body);
  ++pos_;
  return JsonToken{JsonTokenKind::String, 0, plain, utf8, s_.substr(start, pos_ - start)};
}

core::Result<JsonToken> JsonTokenizer::scanNumber() {
  size_t start = pos_;
  const size_t n = s_.size();
  auto digits = [&]() {
    size_t from = pos_;
    while (pos_ < n && isDigit(s_[pos_])) ++pos_;
    return pos_ > from;
  };
  // Running out of text is reported as incomplete input; otherwise pos_ rests on the byte where a
  // digit was required, such as the `]` in `[1.]`.
  auto bad = [&]() {
    if (pos_ >= n) return unexpectedEnd();
    return errorHere("的数字格式不对");
  };
  if (s_[pos_] == '-') ++pos_;
  // A leading zero ends the integer part. `01` therefore gives the token `0` and leaves `1` for
  // the following call.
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
  return JsonToken{JsonTokenKind::Number, 0, false, false, s_.substr(start, pos_ - start)};
}

core::Result<JsonToken> JsonTokenizer::scanLiteral() {
  for (std::string_view word : {"true", "false", "null"}) {
    if (s_.substr(pos_, word.size()) == word) {
      pos_ += word.size();
      // The text is cut from s_, not from `word`, to keep the token pointing into the input. What
      // follows the word is not checked here: `truex` gives `true` and leaves `x`.
      return JsonToken{JsonTokenKind::Literal, 0, false, false, s_.substr(pos_ - word.size(), word.size())};
    }
    // When the rest of the input is a beginning of the word, as in `tru`, the input was cut short.
    // `nul1` is no such beginning and gets the error below.
    if (word.starts_with(s_.substr(pos_)) && word[0] == s_[pos_]) return core::Fail(unexpectedEnd());
  }
  return core::Fail(errorHere("出现无法识别的值"));
}

}  // namespace merge
