/*
 * Converts text to JSON string literals and back. The reader chains both directions: a literal not
 * yet in the writer's form goes through unquoteJSON and then marshalNoEscape, so names that differ
 * just in their escapes end up with the same bytes and count as duplicates. Decoding does not
 * validate the literal; it relies on the tokenizer having accepted it. The escapes chosen here
 * must stay in step with plainUnicodeEscape in json_tokenizer.cpp, which helps decide which
 * literals skip this round trip.
 */
#include "merge/json_string.hpp"

#include "core/utf.hpp"

namespace merge {

namespace {

constexpr char kHex[] = "0123456789abcdef";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at s[i..i+4) as a code unit; the caller has checked them.
char32_t hex4(std::string_view s, size_t i) {
  char32_t v = 0;
  // A -1 from hexValue would set every bit of v, hence the check beforehand. `00e9` builds up as
  // 0, 0, 0xE, 0xE9.
  for (size_t k = 0; k < 4; ++k) v = (v << 4) | static_cast<char32_t>(hexValue(s[i + k]));
  return v;
}

void appendEscapedControl(std::string& out, unsigned char c) {
  switch (c) {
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

}  // namespace

void appendStringForm(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out.push_back('\\');
        out.push_back(static_cast<char>(c));
      } else if (c < 0x20) {
        appendEscapedControl(out, c);
      } else {
        out.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    size_t len;
    char32_t cp = core::DecodeUtf8At(s, i, len);
    if (cp == 0x2028 || cp == 0x2029) {
      out += cp == 0x2028 ? "\\u2028" : "\\u2029";
    } else if (cp == 0xFFFD && len == 1) {
      // Length 1 marks a byte that does not decode; a real U+FFFD takes three bytes and is copied
      // by the branch below.
      core::AppendUtf8(out, 0xFFFD);
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  out.push_back('"');
}

std::string marshalNoEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  appendStringForm(out, s);
  return out;
}

std::string marshalNoEscape(bool b) {
  return b ? "true" : "false";
}

std::string unquoteJSON(std::string_view literal) {
  std::string out;
  if (literal.size() < 2) return out;
  std::string_view s = literal.substr(1, literal.size() - 2);
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\' && i + 1 < s.size()) {
      char e = s[i + 1];
      i += 2;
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
          out.push_back(e);
          continue;  // `"`, `\`, `/`
      }
      // Leaves the whole loop, so a cut-off escape yields what was decoded so far.
      if (i + 4 > s.size()) break;
      char32_t cp = hex4(s, i);
      i += 4;
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
        char32_t lo = hex4(s, i + 2);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          i += 6;
        }
      }
      core::AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    size_t len;
    char32_t cp = core::DecodeUtf8At(s, i, len);
    if (cp == 0xFFFD && len == 1) {
      core::AppendUtf8(out, 0xFFFD);
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  return out;
}

}  // namespace merge
