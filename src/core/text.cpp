/*
 * Builds, trims, splits, joins and compares strings byte by byte, without consulting the locale.
 * TrimSpace works from both ends through spaceAt and spaceBefore, and returns a view into its
 * input, so the caller's bytes must outlive the result. The other functions that produce text
 * return strings of their own.
 */
#include "core/text.hpp"

#include <cstdio>

namespace core {

// Formats twice: once to measure, once to write. The first pass uses up ap, hence the copy ap2 for
// the second. An error or an empty result gives an empty string.
std::string Sprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    // The extra byte is for the NUL that vsnprintf writes; the second resize drops it.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

namespace {

// Length of the white-space code point starting at s[i], or 0.
size_t spaceAt(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c == 0xC2 && i + 1 < s.size()) {
    unsigned char d = static_cast<unsigned char>(s[i + 1]);
    return (d == 0x85 || d == 0xA0) ? 2 : 0;
  }
  // The remaining white-space characters are three bytes long, so with fewer bytes left there is
  // no match.
  if (i + 2 >= s.size()) return 0;
  unsigned char d = static_cast<unsigned char>(s[i + 1]);
  unsigned char e = static_cast<unsigned char>(s[i + 2]);
  if (c == 0xE1 && d == 0x9A && e == 0x80) return 3;  // U+1680
  if (c == 0xE2 && d == 0x80 && (e <= 0x8A || e == 0xA8 || e == 0xA9 || e == 0xAF)) return 3;
  if (c == 0xE2 && d == 0x81 && e == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && d == 0x80 && e == 0x80) return 3;  // U+3000
  return 0;
}

// Length of the white-space code point ending at s[end-1], or 0.
size_t spaceBefore(std::string_view s, size_t end) {
  // Walk back over continuation bytes to the lead byte of the last code point.
  size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) break;
  }
  size_t len = end - start;
  // The match must cover everything from start to end; a shorter one would leave stray bytes after
  // the white space.
  return len > 0 && spaceAt(s.substr(0, end), start) == len ? len : 0;
}

}  // namespace

std::string_view TrimSpace(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t n = spaceAt(s, begin);
    if (n == 0) break;
    begin += n;
  }
  size_t end = s.size();
  // Stopping at begin keeps an all-blank string from being trimmed twice and end from falling
  // below begin.
  while (end > begin) {
    size_t n = spaceBefore(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(begin, end - begin);
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and a trailing separator gives a last empty
// piece. An empty sep would match at pos each time and the loop would not advance.
std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (true) {
    size_t at = s.find(sep, pos);
    if (at == std::string_view::npos) {
      out.emplace_back(s.substr(pos));
      return out;
    }
    out.emplace_back(s.substr(pos, at - pos));
    pos = at + sep.size();
  }
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

std::string FormatList(const std::vector<std::string>& parts) {
  return "[" + Join(parts, " ") + "]";
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern matches everywhere without moving pos, so the text is returned unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t at = s.find(from, pos);
    if (at == std::string_view::npos) break;
    out.append(s.substr(pos, at - pos)).append(to);
    // Continues after the match in the source, so inserted text is not searched again: replacing
    // "aa" by "b" in "aaa" gives "ba".
    pos = at + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string ToLowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool EqualFoldASCII(std::string_view a, std::string_view b) {
  // The size test comes first and spares the two lower-case copies when lengths differ.
  return a.size() == b.size() && ToLowerASCII(a) == ToLowerASCII(b);
}

// An empty needle is found in any haystack.
bool ContainsFoldASCII(std::string_view haystack, std::string_view needle) {
  return ToLowerASCII(haystack).find(ToLowerASCII(needle)) != std::string::npos;
}

}  // namespace core
