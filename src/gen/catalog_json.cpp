#include "gen/catalog_json.hpp"

#include <cstring>

#include "core/json_string.hpp"
#include "core/utf.hpp"

namespace gen {

namespace {

// A single-pass recursive-descent reader that writes the re-indented form as
// it validates. Literals are copied from the input, never re-encoded.
class Reindenter {
 public:
  explicit Reindenter(std::string_view text) : s_(text) { out_.reserve(text.size() + text.size() / 4); }

  std::optional<std::string> Run() {
    skipSpace();
    if (!value(0)) return std::nullopt;
    skipSpace();
    if (pos_ != s_.size()) return std::nullopt;
    return std::move(out_);
  }

 private:
  bool atEnd() const { return pos_ >= s_.size(); }
  char peek() const { return s_[pos_]; }

  void skipSpace() {
    while (!atEnd() && core::IsJsonSpace(peek())) ++pos_;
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
    if (depth >= kMaxJsonDepth) return false;
    out_ += peek();
    ++pos_;
    skipSpace();
    if (!atEnd() && peek() == close) {
      out_ += close;
      ++pos_;
      return true;
    }
    for (;;) {
      newline(depth + 1);
      if (close == '}') {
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
        continue;
      }
      if (peek() != close) return false;
      ++pos_;
      newline(depth);
      out_ += close;
      return true;
    }
  }

  // Catalog answers are mostly long strings, so this loop works on raw
  // pointers and leaves only escapes to the slower checks.
  bool string() {
    const char* begin = s_.data() + pos_;
    const char* end = s_.data() + s_.size();
    bool ascii = true;
    for (const char* p = begin + 1; p < end; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 0x80) ascii = false;
      if (c == '"') {
        std::string_view lit(begin, static_cast<size_t>(p + 1 - begin));
        if (!ascii && !core::ValidUtf8(lit)) return false;
        out_.append(lit);
        pos_ += lit.size();
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (++p >= end) return false;
      if (*p == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (++p >= end || !core::IsHexDigit(*p)) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(*p) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  bool literal(std::string_view word) {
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

size_t skipSpaces(std::string_view s, size_t i) {
  while (i < s.size() && core::IsJsonSpace(s[i])) ++i;
  return i;
}

// The end of the string literal that starts at s[i] (one past its quote).
size_t stringEnd(std::string_view s, size_t i) {
  const char* data = s.data();
  for (++i; i < s.size();) {
    const void* q = std::memchr(data + i, '"', s.size() - i);
    if (q == nullptr) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(q) - data);
    // The quote ends the string unless an odd run of backslashes escapes it.
    size_t run = 0;
    while (at - run > i && data[at - run - 1] == '\\') ++run;
    if (run % 2 == 0) return at + 1;
    i = at + 1;
  }
  return s.size();
}

// The end of the valid JSON value that starts at s[i]. Containers are
// skipped by counting brackets outside strings, without recursion.
size_t valueEnd(std::string_view s, size_t i) {
  if (i >= s.size()) return i;
  if (s[i] == '"') return stringEnd(s, i);
  if (s[i] != '{' && s[i] != '[') {
    while (i < s.size() && !core::IsJsonSpace(s[i]) && s[i] != ',' && s[i] != ']' && s[i] != '}') ++i;
    return i;
  }
  int depth = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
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
      item.name = value.substr(i, end - i);
      i = skipSpaces(value, end);
      if (i >= value.size() || value[i] != ':') return std::nullopt;
      i = skipSpaces(value, i + 1);
    }
    size_t end = valueEnd(value, i);
    if (end == i) return std::nullopt;
    item.value = value.substr(i, end - i);
    items.push_back(item);
    i = skipSpaces(value, end);
    if (i >= value.size()) return std::nullopt;
    if (value[i] == close) return items;
    if (value[i] != ',') return std::nullopt;
    i = skipSpaces(value, i + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<RawMember>> RawObjectMembers(std::string_view value) {
  return rawItems(value, '{');
}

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
    if (core::DecodeJsonString(m.name) == name) found = m.value;
  }
  return found;
}

}  // namespace gen
