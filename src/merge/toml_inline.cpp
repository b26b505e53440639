// Inline tables of a config.toml edited as text: one member set in place or
// appended, every other character kept.
#include <algorithm>

#include "core/text.hpp"
#include "merge/toml_doc.hpp"

namespace merge {
namespace {

bool isBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpace(std::string_view s, size_t i) {
  while (i < s.size() && isSpace(s[i])) ++i;
  return i;
}

// The end of a string starting at s[i] (an opening quote), one past its
// closing quote; npos when it does not close.
size_t stringEnd(std::string_view s, size_t i) {
  char q = s[i];
  bool basic = q == '"';
  if (s.substr(i, 3) == std::string(3, q)) {
    for (size_t j = i + 3; j < s.size(); ++j) {
      if (basic && s[j] == '\\') {
        ++j;
      } else if (s.substr(j, 3) == std::string(3, q)) {
        j += 3;
        while (j < s.size() && s[j] == q) ++j;
        return j;
      }
    }
    return std::string_view::npos;
  }
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] == '\n') return std::string_view::npos;
    if (basic && s[j] == '\\') {
      ++j;
    } else if (s[j] == q) {
      return j + 1;
    }
  }
  return std::string_view::npos;
}

// The end of the value starting at s[i] inside an inline table: the first
// `,` or `}` outside strings and nested brackets, blanks before it dropped.
size_t valueEnd(std::string_view s, size_t i) {
  int depth = 0;
  size_t last = i;  // one past the last character of the value
  while (i < s.size()) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      i = stringEnd(s, i);
      if (i == std::string_view::npos) return i;
      last = i;
      continue;
    }
    if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (depth == 0 && (c == ',' || c == '}')) return last;
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') --depth;
    ++i;
    if (!isSpace(c)) last = i;
  }
  return std::string_view::npos;
}

struct InlineMember {
  std::vector<std::string> path;
  size_t valueStart = 0;
  size_t valueEnd = 0;
};

// The members of the inline table whose `{` is at s[open], and the index of
// its `}`; false when it cannot be read.
bool readInline(std::string_view s, size_t open, std::vector<InlineMember>& members, size_t& close) {
  size_t i = skipSpace(s, open + 1);
  if (i < s.size() && s[i] == '}') {
    close = i;
    return true;
  }
  while (i < s.size()) {
    auto key = parseKeyPath(s.substr(i));
    if (!key) return false;
    i = static_cast<size_t>(key->rest.data() - s.data());
    i = skipSpace(s, i);
    if (i >= s.size() || s[i] != '=') return false;
    InlineMember m;
    m.path = std::move(key->parts);
    m.valueStart = skipSpace(s, i + 1);
    m.valueEnd = valueEnd(s, m.valueStart);
    if (m.valueEnd == std::string_view::npos || m.valueEnd == m.valueStart) return false;
    members.push_back(std::move(m));
    i = skipSpace(s, members.back().valueEnd);
    if (i >= s.size()) return false;
    if (s[i] == '}') {
      close = i;
      return true;
    }
    if (s[i] != ',') return false;
    i = skipSpace(s, i + 1);
  }
  return false;
}

bool startsWithPath(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

std::string renderKeyPath(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) {
    bool bare = !part.empty() && std::all_of(part.begin(), part.end(), isBareKeyChar);
    if (bare) {
      out.push_back(part);
      continue;
    }
    std::string quoted = "\"";
    for (char c : part) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    out.push_back(quoted + "\"");
  }
  return core::Join(out, ".");
}

std::optional<std::string> setInlineMember(std::string_view text, size_t open,
                                           const std::vector<std::string>& path, std::string_view value) {
  std::vector<InlineMember> members;
  size_t close = 0;
  if (open >= text.size() || text[open] != '{' || !readInline(text, open, members, close))
    return std::nullopt;
  std::string s(text);
  for (const auto& m : members) {
    if (m.path == path) return s.replace(m.valueStart, m.valueEnd - m.valueStart, value);
    if (startsWithPath(path, m.path)) {
      // A member holding an enclosing table: edit inside it when it is inline.
      std::vector<std::string> rest(path.begin() + static_cast<std::ptrdiff_t>(m.path.size()), path.end());
      auto inner = setInlineMember(text.substr(0, m.valueEnd), m.valueStart, rest, value);
      if (!inner) return std::nullopt;
      return *inner + s.substr(m.valueEnd);
    }
    if (startsWithPath(m.path, path)) return std::nullopt;  // the table is spread over dotted members
  }
  std::string member = renderKeyPath(path) + " = " + std::string(value);
  if (members.empty()) return s.replace(open + 1, close - open - 1, " " + member + " ");
  return s.insert(members.back().valueEnd, ", " + member);
}

}  // namespace merge
