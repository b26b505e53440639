/*
 * Handles JSON as text in two stages. ReindentJSON validates a whole document and writes it with
 * new white space. The Raw functions then cut such valid text into spans without checking it fully
 * again, so validation has to come first. The spans are views into the caller's text and hold only
 * while that text lives. Decoding is left to names being compared and to string values a caller
 * asks for, which keeps large values from being copied.
 */
#include "gen/json_text.hpp"

#include <cstring>

#include "core/utf.hpp"

namespace gen {

namespace {

// A single-pass recursive-descent reader that writes the re-indented form as
// it validates. Literals are copied from the input, never re-encoded.
class Reindenter {
 public:
  explicit Reindenter(std::string_view text) : s_(text) { out_.reserve(text.size() + text.size() / 4); }

  // The output is returned only after the value and any white space behind it have used up the
  // input. A failure anywhere drops what was written so far.
  std::optional<std::string> Run() {
    skipSpace();
    if (!value(0)) return std::nullopt;
    skipSpace();
    if (pos_ != s_.size()) return std::nullopt;
    return std::move(out_);
  }

 private:
  bool atEnd() const { return pos_ >= s_.size(); }
  // Needs a preceding atEnd() check, since there is no bounds test here.
  char peek() const { return s_[pos_]; }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  void newline(int depth) {
    out_ += '\n';
    out_.append(static_cast<size_t>(depth) * 2, ' ');
  }

  bool value(int depth) {
    if (atEnd()) return false;
    switch (peek()) {
      case '{':
        return container(depth, '}');
      case '[':
        return container(depth, ']');
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  // An object (close == '}') or an array (close == ']').
  bool container(int depth, char close) {
    // Limits the recursion between value() and container(): depth starts at 0, so 512 nested
    // levels pass and one more is refused.
    if (depth >= kMaxJsonDepth) return false;
    out_ += peek();
    ++pos_;
    skipSpace();
    // Closing here, before the first newline, keeps empty containers on one line.
    if (!atEnd() && peek() == close) {
      out_ += close;
      ++pos_;
      return true;
    }
    for (;;) {
      newline(depth + 1);
      if (close == '}') {
        // The quote is tested first because string() takes its opening quote for granted.
        if (atEnd() || peek() != '"' || !string()) return false;
        skipSpace();
        if (atEnd() || peek() != ':') return false;
        ++pos_;
        out_ += ": ";
        skipSpace();
      }
      if (!value(depth + 1)) return false;
      skipSpace();
      if (atEnd()) return false;
      if (peek() == ',') {
        out_ += ',';
        ++pos_;
        skipSpace();
        // Going round again requires another item, so a comma before the closing bracket makes the
        // text invalid.
        continue;
      }
      if (peek() != close) return false;
      ++pos_;
      newline(depth);
      out_ += close;
      return true;
    }
  }

  static bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  // Catalog answers are mostly long strings, so this loop works on raw
  // pointers and leaves only escapes to the slower checks.
  bool string() {
    // pos_ stays at the opening quote until the literal is accepted, then moves past it in one
    // step.
    const char* begin = s_.data() + pos_;
    const char* end = s_.data() + s_.size();
    bool ascii = true;
    for (const char* p = begin + 1; p < end; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 0x80) ascii = false;
      if (c == '"') {
        std::string_view lit(begin, static_cast<size_t>(p + 1 - begin));
        // The UTF-8 check runs once over the whole literal, and only if a byte of 0x80 or above
        // was seen. Escaped characters skip that test, but the ones accepted below are all ASCII.
        if (!ascii && !core::ValidUtf8(lit)) return false;
        out_.append(lit);
        pos_ += lit.size();
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') continue;
      // Stepping onto the escaped character here keeps an escaped quote from being taken as the
      // end of the string.
      if (++p >= end) return false;
      if (*p == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (++p >= end || !isHex(*p)) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(*p) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  bool literal(std::string_view word) {
    // substr is cut at the end of the input, so a shortened word simply fails to match.
    if (s_.substr(pos_, word.size()) != word) return false;
    out_.append(word);
    pos_ += word.size();
    return true;
  }

  bool digits() {
    size_t start = pos_;
    while (!atEnd() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool number() {
    size_t start = pos_;
    if (!atEnd() && peek() == '-') ++pos_;
    if (atEnd()) return false;
    // Nothing may follow a leading zero as a further digit: "01" stops after "0" and the caller
    // rejects the "1".
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (!atEnd() && peek() == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!atEnd() && (peek() == '+' || peek() == '-')) ++pos_;
      if (!digits()) return false;
    }
    out_.append(s_.substr(start, pos_ - start));
    return true;
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::string out_;
};

}  // namespace

std::optional<std::string> ReindentJSON(std::string_view text) {
  return Reindenter(text).Run();
}

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpaces(std::string_view s, size_t i) {
  while (i < s.size() && isSpace(s[i])) ++i;
  return i;
}

// The end of the string literal that starts at s[i] (one past its quote).
size_t stringEnd(std::string_view s, size_t i) {
  // memchr jumps from quote to quote, so long strings are passed over without testing each byte in
  // this loop.
  const char* data = s.data();
  for (++i; i < s.size();) {
    const void* q = std::memchr(data + i, '"', s.size() - i);
    if (q == nullptr) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(q) - data);
    // The quote ends the string unless an odd run of backslashes escapes it.
    size_t run = 0;
    while (at - run > i && data[at - run - 1] == '\\') ++run;
    // In "a\\" two backslashes precede the last quote and escape each other, so it ends the
    // string. In "a\"b" one backslash precedes the middle quote, so the search goes on behind it.
    if (run % 2 == 0) return at + 1;
    i = at + 1;
  }
  // Reached when no closing quote is found; the end of the text is returned, so callers stay in
  // bounds.
  return s.size();
}

// The end of the valid JSON value that starts at s[i]. Containers are
// skipped by counting brackets outside strings, without recursion.
size_t valueEnd(std::string_view s, size_t i) {
  if (i >= s.size()) return i;
  if (s[i] == '"') return stringEnd(s, i);
  if (s[i] != '{' && s[i] != '[') {
    while (i < s.size() && !isSpace(s[i]) && s[i] != ',' && s[i] != ']' && s[i] != '}') ++i;
    return i;
  }
  // One counter serves both bracket kinds, which is enough because valid input pairs them
  // correctly. For {"a":[1]} it goes 1, 2, 1, 0 and stops behind the last brace.
  int depth = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      // Strings are skipped whole, so a bracket inside one, as in {"a":"}"}, is not counted.
      i = stringEnd(s, i);
      continue;
    }
    ++i;
    if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return i;
    }
  }
  return i;
}

// The raw items of the container `value` opened by `open`; for objects each
// item has a name and a value, for lists the name stays empty.
std::optional<std::vector<RawMember>> rawItems(std::string_view value, char open) {
  // Only the first level is cut up. A nested container becomes one raw value, which the caller can
  // pass in again to go deeper.
  const char close = open == '{' ? '}' : ']';
  size_t i = skipSpaces(value, 0);
  if (i >= value.size() || value[i] != open) return std::nullopt;
  std::vector<RawMember> items;
  i = skipSpaces(value, i + 1);
  if (i < value.size() && value[i] == close) return items;
  while (i < value.size()) {
    RawMember item;
    if (open == '{') {
      if (value[i] != '"') return std::nullopt;
      size_t end = stringEnd(value, i);
      // The name keeps its quotes and escapes, since it is a view of the source; comparing it
      // needs decoding.
      item.name = value.substr(i, end - i);
      i = skipSpaces(value, end);
      if (i >= value.size() || value[i] != ':') return std::nullopt;
      i = skipSpaces(value, i + 1);
    }
    size_t end = valueEnd(value, i);
    // A value of no length means that a separator or bracket stands where a value should be, as in
    // "[1,]".
    if (end == i) return std::nullopt;
    item.value = value.substr(i, end - i);
    items.push_back(item);
    i = skipSpaces(value, end);
    if (i >= value.size()) return std::nullopt;
    // Text behind the closing bracket is not looked at.
    if (value[i] == close) return items;
    if (value[i] != ',') return std::nullopt;
    i = skipSpaces(value, i + 1);
  }
  return std::nullopt;
}

// Returns -1 for a character that is not a hexadecimal digit; hex4 turns that into nullopt.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hexadecimal digits at s[at], or nullopt.
std::optional<char32_t> hex4(std::string_view s, size_t at) {
  // Fewer than four characters left is a failure, not a shorter number.
  if (at + 4 > s.size()) return std::nullopt;
  char32_t cp = 0;
  for (size_t k = at; k < at + 4; ++k) {
    int d = hexDigit(s[k]);
    if (d < 0) return std::nullopt;
    cp = cp * 16 + static_cast<char32_t>(d);
  }
  return cp;
}

// The decoded text of a string literal (quotes included).
std::optional<std::string> decodeString(std::string_view lit) {
  // The size test comes first because front() and back() need a character, and a lone quote would
  // otherwise count as both ends.
  if (lit.size() < 2 || lit.front() != '"' || lit.back() != '"') return std::nullopt;
  lit = lit.substr(1, lit.size() - 2);
  std::string out;
  for (size_t i = 0; i < lit.size(); ++i) {
    if (lit[i] != '\\') {
      out += lit[i];
      continue;
    }
    // Moves from the backslash to the character that selects the escape; a backslash at the very
    // end has none.
    if (++i >= lit.size()) return std::nullopt;
    switch (lit[i]) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        std::optional<char32_t> cp = hex4(lit, i + 1);
        if (!cp) return std::nullopt;
        // Leaves i on the last digit, and the loop's own step then moves past it.
        i += 4;
        if (*cp >= 0xD800 && *cp < 0xDC00 && i + 2 < lit.size() && lit[i + 1] == '\\' && lit[i + 2] == 'u') {
          std::optional<char32_t> low = hex4(lit, i + 3);
          if (low && *low >= 0xDC00 && *low < 0xE000) {
            *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
            // Skips the backslash, the "u" and four digits of the second escape. When the second
            // is no low surrogate, i stays put and the loop decodes it on its own.
            i += 6;
          }
        }
        core::AppendUtf8(out, *cp);  // a lone surrogate becomes U+FFFD
        break;
      }
      default:
        out += lit[i];  // '"', '\\' or '/'
    }
  }
  return out;
}

}  // namespace

// Numbers, words and containers do not begin with a quote, so they give nullopt and not their raw
// text.
std::optional<std::string> RawStringValue(std::string_view value) {
  return decodeString(value);
}

std::optional<std::vector<RawMember>> RawObjectMembers(std::string_view value) {
  return rawItems(value, '{');
}

// Goes through the same cutter as objects and keeps the values, since list items have no name.
std::optional<std::vector<std::string_view>> RawArrayElements(std::string_view value) {
  auto items = rawItems(value, '[');
  if (!items) return std::nullopt;
  std::vector<std::string_view> out;
  out.reserve(items->size());
  for (const auto& item : *items) out.push_back(item.value);
  return out;
}

std::optional<std::string_view> RawMemberValue(const std::vector<RawMember>& members, std::string_view name) {
  std::optional<std::string_view> found;
  for (const auto& m : members) {
    // The loop runs on after a match so that the last duplicate wins. A name that cannot be
    // decoded gives nullopt, which equals no name.
    if (decodeString(m.name) == name) found = m.value;
  }
  return found;
}

}  // namespace gen
