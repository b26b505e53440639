#include "api/key_finder.hpp"

#include <algorithm>

#include "core/utf.hpp"

namespace api {

namespace {

// One character of the text as it may have been meant: its bytes and how
// many text bytes spell them.
struct Unit {
  std::string bytes;
  std::size_t length = 0;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of `digits` hexadecimal digits at s[at], or -1.
long hexNumber(std::string_view s, std::size_t at, std::size_t digits) {
  if (at + digits > s.size()) return -1;
  long v = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int d = hexValue(s[at + i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

std::optional<Unit> codePoint(long cp, std::size_t length) {
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  Unit u;
  core::AppendUtf8(u.bytes, static_cast<char32_t>(cp));
  u.length = length;
  return u;
}

// "%XX": one byte.
std::optional<Unit> percentUnit(std::string_view s, std::size_t at) {
  const long v = hexNumber(s, at + 1, 2);
  if (v < 0) return std::nullopt;
  return Unit{std::string(1, static_cast<char>(v)), 3};
}

// "&name;", "&#N;" or "&#xH;" (at most 8 digits).
std::optional<Unit> entityUnit(std::string_view s, std::size_t at) {
  // Looked for among the next few bytes only: a text of many "&" and no
  // ";" must not be read to its end from each of them.
  const std::size_t near = s.substr(at + 1, 12).find(';');
  if (near == std::string_view::npos) return std::nullopt;
  const std::size_t semi = at + 1 + near;
  const std::string_view name = s.substr(at + 1, semi - at - 1);
  const std::size_t length = semi - at + 1;
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"quot", '"'}, {"QUOT", '"'}, {"amp", '&'}, {"AMP", '&'},   {"lt", '<'},
      {"LT", '<'},   {"gt", '>'},   {"GT", '>'},  {"apos", '\''},
  };
  for (const auto& [n, c] : kNamed) {
    if (name == n) return Unit{std::string(1, c), length};
  }
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  long cp = 0;
  for (char c : digits) {
    const int d = hex ? hexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    cp = cp * (hex ? 16 : 10) + d;
  }
  return codePoint(cp, length);
}

// A backslash escape of JSON or TOML: \" \\ \/ \' \b \f \n \r \t, \uXXXX
// (a surrogate pair as two), \UXXXXXXXX, \xHH.
std::optional<Unit> escapeUnit(std::string_view s, std::size_t at) {
  if (at + 1 >= s.size()) return std::nullopt;
  const char c = s[at + 1];
  static constexpr std::pair<char, char> kSimple[] = {{'"', '"'},   {'\\', '\\'}, {'/', '/'},
                                                      {'\'', '\''}, {'b', '\b'},  {'f', '\f'},
                                                      {'n', '\n'},  {'r', '\r'},  {'t', '\t'}};
  for (const auto& [e, v] : kSimple) {
    if (c == e) return Unit{std::string(1, v), 2};
  }
  if (c == 'x') {
    const long v = hexNumber(s, at + 2, 2);
    if (v < 0) return std::nullopt;
    return Unit{std::string(1, static_cast<char>(v)), 4};
  }
  if (c == 'U') return codePoint(hexNumber(s, at + 2, 8), 10);
  if (c != 'u') return std::nullopt;
  const long high = hexNumber(s, at + 2, 4);
  if (high >= 0xD800 && high <= 0xDBFF && s.substr(at + 6, 2) == "\\u") {
    const long low = hexNumber(s, at + 8, 4);
    if (low >= 0xDC00 && low <= 0xDFFF)
      return codePoint(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00), 12);
  }
  return codePoint(high, 6);
}

// The encoded reading of the character at s[at], when it starts one.
std::optional<Unit> encodedUnit(std::string_view s, std::size_t at) {
  switch (s[at]) {
    case '%':
      return percentUnit(s, at);
    case '&':
      return entityUnit(s, at);
    case '\\':
      return escapeUnit(s, at);
    default:
      return std::nullopt;
  }
}

bool escapeStart(char c) {
  return c == '%' || c == '&' || c == '\\';
}

// Each step of the search costs one; a branch is as deep as the escapes it
// follows, so this also bounds the stack.
constexpr int kBudget = 1024;

}  // namespace

KeyFinder::KeyFinder(std::string_view key, std::size_t minPiece) : key_(key), minPiece_(minPiece) {
  for (std::size_t i = 0; i < key_.size(); ++i) {
    starts_[static_cast<unsigned char>(key_[i])].push_back(i);
    mayStart_[static_cast<unsigned char>(key_[i])] = true;
  }
  for (int c = 0; c < 256; ++c) mayStart_[c] = mayStart_[c] || escapeStart(static_cast<char>(c));
}

std::size_t KeyFinder::longest(std::string_view text, std::size_t at, std::size_t k, std::size_t& end,
                               int& budget) const {
  end = at;
  std::size_t best = 0;
  // The text byte as it stands, and (where it starts one) the escape it
  // begins: both readings are followed, the one that spells more wins.
  while (k + best < key_.size() && end < text.size() && --budget > 0) {
    const std::size_t here = end;
    if (auto u = encodedUnit(text, here);
        u && std::string_view(key_).substr(k + best).starts_with(u->bytes)) {
      std::size_t encodedEnd = 0;
      const std::size_t rest =
          longest(text, here + u->length, k + best + u->bytes.size(), encodedEnd, budget);
      std::size_t rawEnd = here;
      std::size_t raw = 0;
      if (text[here] == key_[k + best]) raw = 1 + longest(text, here + 1, k + best + 1, rawEnd, budget);
      if (u->bytes.size() + rest >= raw) {
        end = encodedEnd;
        return best + u->bytes.size() + rest;
      }
      end = rawEnd;
      return best + raw;
    }
    if (text[here] != key_[k + best]) break;
    ++best;
    ++end;
  }
  return best;
}

std::optional<KeyMatch> KeyFinder::MatchAt(std::string_view text, std::size_t at) const {
  if (at >= text.size() || key_.empty()) return std::nullopt;
  std::optional<KeyMatch> best;
  auto tryFrom = [&](unsigned char first) {
    for (std::size_t k : starts_[first]) {
      // Most places hold one byte of the key by chance: the next byte, read
      // as it stands, tells them apart at once.
      if (first == static_cast<unsigned char>(text[at]) && at + 1 < text.size() && k + 1 < key_.size() &&
          text[at + 1] != key_[k + 1] && !escapeStart(text[at + 1])) {
        continue;
      }
      int budget = kBudget;
      std::size_t end = at;
      const std::size_t n = longest(text, at, k, end, budget);
      const bool whole = k == 0 && n == key_.size();
      if (!whole && n < minPiece_) continue;
      if (!best || n > best->keyEnd - best->keyBegin || (n == best->keyEnd - best->keyBegin && k == 0)) {
        best = KeyMatch{at, end, k, k + n};
      }
    }
  };
  tryFrom(static_cast<unsigned char>(text[at]));
  if (auto u = encodedUnit(text, at); u && !u->bytes.empty() && u->bytes[0] != text[at]) {
    tryFrom(static_cast<unsigned char>(u->bytes[0]));
  }
  return best;
}

}  // namespace api
