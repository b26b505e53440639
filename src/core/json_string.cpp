/*
 * Encodes text as JSON string literals and decodes them again, in both directions copying plain
 * ASCII runs in bulk and stopping only at bytes that need a decision. Sequences outside ASCII go
 * through AppendValidUtf8At, whose result says how far to advance in the input. JsonString builds
 * on AppendJsonString, which puts the quotes around AppendJsonStringBody. HasLoneSurrogateEscape
 * scans the raw literal without building its text, and shares hex4 with the decoder.
 */
#include "core/json_string.hpp"

#include "core/utf.hpp"

namespace core {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Where char is signed, a byte such as 0xE2 is negative and would pass a `< 0x80` test; the cast
// prevents that.
unsigned char byteAt(std::string_view s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Whether the ASCII byte `c` is written as an escape.
bool escapedAscii(unsigned char c, JsonEscaping escaping) {
  if (c < 0x20 || c == '"' || c == '\\') return true;
  return escaping == JsonEscaping::HtmlSafe && (c == '<' || c == '>' || c == '&');
}

void appendAsciiEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
  }
}

// The code unit of the four hex digits at s[i], or nullopt.
std::optional<char32_t> hex4(std::string_view s, size_t i) {
  if (i + 4 > s.size()) return std::nullopt;
  char32_t v = 0;
  for (size_t k = i; k < i + 4; ++k) {
    int d = HexDigitValue(s[k]);
    if (d < 0) return std::nullopt;
    // Each digit shifts the earlier ones up by four bits: "00e9" ends as 0xE9.
    v = (v << 4) | static_cast<char32_t>(d);
  }
  return v;
}

}  // namespace

void AppendJsonStringBody(std::string& out, std::string_view text, JsonEscaping escaping) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Runs of ASCII that need no escape are copied at once.
    size_t run = i;
    while (run < n && byteAt(text, run) < 0x80 && !escapedAscii(byteAt(text, run), escaping)) ++run;
    out.append(text.substr(i, run - i));
    i = run;
    if (i >= n) break;
    unsigned char c = byteAt(text, i);
    if (c < 0x80) {
      appendAsciiEscape(out, c);
      ++i;
      continue;
    }
    // U+2028 and U+2029 end a line in JavaScript, so they are escaped too.
    if (c == 0xE2 && i + 2 < n && byteAt(text, i + 1) == 0x80 && (byteAt(text, i + 2) & 0xFE) == 0xA8) {
      // The two characters are E2 80 A8 and E2 80 A9; the 0xFE mask drops the last bit, so one
      // test matches both.
      out += byteAt(text, i + 2) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 3;
      continue;
    }
    i += AppendValidUtf8At(out, text, i);
  }
}

void AppendJsonString(std::string& out, std::string_view text, JsonEscaping escaping) {
  out.push_back('"');
  AppendJsonStringBody(out, text, escaping);
  out.push_back('"');
}

std::string JsonString(std::string_view text, JsonEscaping escaping) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendJsonString(out, text, escaping);
  return out;
}

std::optional<std::string> DecodeJsonString(std::string_view literal) {
  // The length test comes first: front() and back() need a non-empty string, and a single `"`
  // would pass as both quotes.
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  std::string_view s = literal.substr(1, literal.size() - 2);
  const size_t n = s.size();
  std::string out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    size_t run = i;
    while (run < n && s[run] != '\\' && byteAt(s, run) < 0x80) ++run;
    out.append(s.substr(i, run - i));
    i = run;
    if (i >= n) break;
    if (s[i] != '\\') {
      i += AppendValidUtf8At(out, s, i);
      continue;
    }
    // The body of `"\"` is one backslash with nothing to escape.
    if (i + 1 >= n) return std::nullopt;
    char e = s[i + 1];
    i += 2;
    // `continue` here resumes the outer loop; only `u` breaks out of the switch, with `i` at its
    // first hex digit.
    switch (e) {
      case 'b':
        out.push_back('\b');
        continue;
      case 'f':
        out.push_back('\f');
        continue;
      case 'n':
        out.push_back('\n');
        continue;
      case 'r':
        out.push_back('\r');
        continue;
      case 't':
        out.push_back('\t');
        continue;
      case 'u':
        break;
      default:
        out.push_back(e);  // `"`, `\` or `/`
        continue;
    }
    std::optional<char32_t> cp = hex4(s, i);
    if (!cp) return std::nullopt;
    i += 4;
    if (*cp >= 0xD800 && *cp <= 0xDBFF && i + 1 < n && s[i] == '\\' && s[i + 1] == 'u') {
      std::optional<char32_t> low = hex4(s, i + 2);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
        i += 6;
      }
    }
    AppendUtf8(out, *cp);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

bool HasLoneSurrogateEscape(std::string_view literal) {
  bool highPending = false;  // the last escape was a high half
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\') {
      // The closing quote counts as a plain character too, so a high half at the very end is
      // reported here.
      if (highPending) return true;
      continue;
    }
    if (i + 1 >= literal.size() || literal[i + 1] != 'u') {
      if (highPending) return true;
      ++i;
      continue;
    }
    std::optional<char32_t> cp = hex4(literal, i + 2);
    // Together with the loop's own increment this passes the six characters of the escape.
    i += 5;
    if (!cp) continue;
    const bool high = *cp >= 0xD800 && *cp <= 0xDBFF;
    const bool low = *cp >= 0xDC00 && *cp <= 0xDFFF;
    if ((low && !highPending) || (high && highPending)) return true;
    highPending = high;
  }
  return highPending;
}

}  // namespace core
