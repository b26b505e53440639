// Lexical pieces of the config.toml editor: key paths and the extent of values.
#include "core/text.hpp"
#include "merge/toml_doc.hpp"

namespace merge {

// The object is created on the first call and shared by all callers; errors that wrap it can be
// recognised with Is.
const core::Error& ErrTomlStructure() {
  static const core::Error e("config.toml 结构无法识别");
  return e;
}

namespace {

// Bytes of non-ASCII characters fail this test, so such a character ends a bare key or leaves it
// empty.
bool isBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

size_t skipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// Reads one key part starting at s[i]; sets i past it. False when there is none.
bool readKeyPart(std::string_view s, size_t& i, std::string& part) {
  if (i >= s.size()) return false;
  if (s[i] == '"') {
    for (size_t j = i + 1; j < s.size(); ++j) {
      // Taking the character after a backslash at once keeps an escaped quote from ending the key:
      // "a\"b" gives a"b.
      if (s[j] == '\\' && j + 1 < s.size()) {
        part += s[++j];
      } else if (s[j] == '"') {
        i = j + 1;
        return true;
      } else {
        part += s[j];
      }
    }
    return false;
  }
  if (s[i] == '\'') {
    size_t close = s.find('\'', i + 1);
    if (close == std::string_view::npos) return false;
    part.assign(s.substr(i + 1, close - i - 1));
    i = close + 1;
    return true;
  }
  size_t j = i;
  while (j < s.size() && isBareKeyChar(s[j])) ++j;
  // No bare character at all means there is no key here, as with an empty text or one that starts
  // with an equals sign.
  if (j == i) return false;
  part.assign(s.substr(i, j - i));
  i = j;
  return true;
}

enum class StrState { None, Basic, Literal, MlBasic, MlLiteral };

// The index must not exceed the size, or substr throws. Near the end substr returns fewer
// characters, so the comparison is simply false.
bool startsAt(std::string_view s, size_t i, std::string_view what) {
  return s.substr(i, what.size()) == what;
}

// Scans one line's worth of value text, updating the string state and depth.
void scanLine(std::string_view s, StrState& state, int& depth) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    switch (state) {
      case StrState::None:
        // Triple quotes are tested before single ones; otherwise """ would read as an empty string
        // followed by an open one.
        if (startsAt(s, i, "\"\"\"")) {
          state = StrState::MlBasic;
          i += 3;
          continue;
        }
        if (startsAt(s, i, "'''")) {
          state = StrState::MlLiteral;
          i += 3;
          continue;
        }
        if (c == '"') state = StrState::Basic;
        if (c == '\'') state = StrState::Literal;
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') --depth;
        // The rest is a comment, so brackets and quotes in it must not count. The depth stays, and
        // an open array goes on in the next line.
        if (c == '#') return;
        ++i;
        break;
      case StrState::Basic:
        if (c == '\\') {
          i += 2;
          continue;
        }
        if (c == '"') state = StrState::None;
        ++i;
        break;
      case StrState::Literal:
        if (c == '\'') state = StrState::None;
        ++i;
        break;
      case StrState::MlBasic:
      case StrState::MlLiteral: {
        bool basic = state == StrState::MlBasic;
        if (basic && c == '\\') {
          // A backslash at the end of the line moves the index past the end, which just ends the
          // loop with the string still open.
          i += 2;
          continue;
        }
        char q = basic ? '"' : '\'';
        if (c == q && startsAt(s, i, basic ? "\"\"\"" : "'''")) {
          i += 3;
          while (i < s.size() && s[i] == q) ++i;  // up to two quotes may end the content
          state = StrState::None;
          continue;
        }
        ++i;
        break;
      }
    }
  }
}

}  // namespace

// For o.name = "old" the parts are o and name, and rest starts at the equals sign. A dot must be
// followed by another part, so a. fails.
core::Result<KeyPath> parseKeyPath(std::string_view text) {
  KeyPath out;
  size_t i = 0;
  while (true) {
    i = skipBlanks(text, i);
    std::string part;
    if (!readKeyPart(text, i, part)) return core::Fail(ErrTomlStructure());
    out.parts.push_back(std::move(part));
    i = skipBlanks(text, i);
    if (i < text.size() && text[i] == '.') {
      ++i;
      continue;
    }
    out.rest = text.substr(i);
    return out;
  }
}

// Returns the index after the value's last line. For the lines a = [ and 1, and ] from index 0,
// the depth is 1, 1, 0 and the result is 3. The first line is scanned from value on, so quotes in
// the key do not count.
core::Result<int> scanValueEnd(const std::vector<std::string>& lines, int start, std::string_view value) {
  StrState state = StrState::None;
  int depth = 0;
  for (int n = start; n < static_cast<int>(lines.size()); ++n) {
    scanLine(n == start ? value : std::string_view(lines[n]), state, depth);
    // One-line strings cannot continue on the next line, so an open one is an error at once.
    // Multi-line strings go on with the loop.
    if (state == StrState::Basic || state == StrState::Literal) {
      return core::Fail(
          core::Error::Wrap("", ErrTomlStructure(), core::Sprintf(": 第 %d 行字符串没有闭合", n + 1)));
    }
    if (state == StrState::None && depth <= 0) return n + 1;
  }
  return core::Fail(
      core::Error::Wrap("", ErrTomlStructure(), core::Sprintf(": 第 %d 行开始的值没有结束", start + 1)));
}

}  // namespace merge
