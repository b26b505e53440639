/*
 * Tries each position from the left for a dotted triple of digit runs, then stretches the first
 * match over its suffix.
 */
#include "detect/version_text.hpp"

namespace detect {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isAlnum(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

size_t digitsEnd(std::string_view s, size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

}  // namespace

TripleAt tripleAt(std::string_view s, size_t i) {
  TripleAt t;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (i >= s.size() || s[i] != '.') return {};
      ++i;
    }
    size_t end = digitsEnd(s, i);
    // An empty run means no triple: "1..2" has no digit after its first dot.
    if (end == i) return {};
    t.ends[part] = end;
    i = end;
  }
  return t;
}

std::string findVersionText(std::string_view s) {
  // For "v1.2.3-rc.1", index 0 fails, index 1 matches, and the suffix loop extends the result to
  // "1.2.3-rc.1".
  for (size_t i = 0; i < s.size(); ++i) {
    TripleAt t = tripleAt(s, i);
    if (!t.found()) continue;
    size_t end = t.ends[2];
    while (end < s.size() && (isAlnum(s[end]) || s[end] == '.' || s[end] == '-' || s[end] == '+')) ++end;
    return std::string(s.substr(i, end - i));
  }
  return {};
}

}  // namespace detect
