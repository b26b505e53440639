// Gemini CLI's dotenv loader, step by step. It turns CR LF and lone CR into
// LF and runs one regular expression with the flags m and g:
//
//   ^\s*(?:export\s+)?([\w.-]+)(?:\s*=\s*?|:\s+?)
//     (\s*'(?:\\'|[^'])*'|\s*"(?:\\"|[^"])*"|\s*`(?:\\`|[^`])*`|[^#\r\n]+)?
//     \s*(?:#.*)?$
//
// then trims the value, drops a pair of surrounding quotes and, when it began
// with a double quote, turns \n and \r into line breaks. The code below
// follows that expression's backtracking order, so that it splits and reads
// exactly as the loader does; `\s` is JavaScript's white space, which
// includes line breaks and a few non-ASCII spaces, and `^`, `$` and `.` treat
// U+2028 and U+2029 as line breaks too.
#include "merge/dotenv_reader.hpp"

#include <optional>

#include "core/text.hpp"

namespace merge {
namespace {

// The length of the line break at s[i] (LF, U+2028, U+2029), or 0.
size_t breakLen(std::string_view s, size_t i) {
  if (i < s.size() && s[i] == '\n') return 1;
  if (i + 2 < s.size() && s[i] == '\xE2' && s[i + 1] == '\x80' &&
      (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
    return 3;
  }
  return 0;
}

// The length of the JavaScript white-space character at s[i], or 0.
size_t spaceLen(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  if (c == 0xC2 && at(1) == 0xA0) return 2;                   // U+00A0
  if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && at(1) == 0x80) {                           // U+2000..200A, U+2028, U+2029, U+202F
    unsigned d = at(2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
  }
  if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  if (c == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return 3;  // U+FEFF
  return 0;
}

size_t skipSpace(std::string_view s, size_t i) {
  while (size_t n = spaceLen(s, i)) i += n;
  return i;
}

bool lineStart(std::string_view s, size_t i) {
  return i == 0 || s[i - 1] == '\n' || (i >= 3 && breakLen(s, i - 3) == 3);
}

bool isKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-';
}

bool isQuote(char c) {
  return c == '\'' || c == '"' || c == '`';
}

// Where `\s*(?:#.*)?$` ends when it starts at i, or nothing when it cannot
// match there. The greedy blanks take a comment after them, else give back
// to the last line break among them.
std::optional<size_t> tailEnd(std::string_view s, size_t i) {
  size_t w = skipSpace(s, i);
  if (w < s.size() && s[w] == '#') {
    while (w < s.size() && !breakLen(s, w)) ++w;
    return w;
  }
  if (w == s.size()) return w;
  std::optional<size_t> last;
  for (size_t k = i; k < w; k += spaceLen(s, k)) {
    if (breakLen(s, k)) last = k;
  }
  return last;
}

struct Span {
  size_t valueBegin = 0, valueEnd = 0, matchEnd = 0;
  bool quoted = false;  // the value is a quoted one that closed
};

// The value group and the rest of the match, from just after the separator.
// Some branch always matches, so this never fails.
Span valueAt(std::string_view s, size_t v0) {
  size_t w = skipSpace(s, v0);
  if (w < s.size() && isQuote(s[w])) {
    const char q = s[w];
    // The starred group takes an escaped quote as a pair and anything else
    // but the quote alone; the closing quote is then the first quote left
    // unpaired or, backtracking, one of the escaped quotes, last first.
    std::vector<size_t> escaped;
    size_t j = w + 1;
    while (j < s.size()) {
      if (s[j] == '\\' && j + 1 < s.size() && s[j + 1] == q) {
        escaped.push_back(j + 1);
        j += 2;
      } else if (s[j] != q) {
        ++j;
      } else {
        break;
      }
    }
    std::vector<size_t> closes;
    if (j < s.size()) closes.push_back(j);
    closes.insert(closes.end(), escaped.rbegin(), escaped.rend());
    for (size_t c : closes) {
      if (auto end = tailEnd(s, c + 1)) return {w, c + 1, *end, true};
    }
  }
  size_t j = v0;
  while (j < s.size() && s[j] != '#' && s[j] != '\n' && s[j] != '\r') ++j;
  return {v0, j, *tailEnd(s, j), false};
}

struct Match {
  std::string key;
  bool exported = false;
  Span span;
};

std::optional<Match> keyAt(std::string_view s, size_t k0, bool exported) {
  size_t k1 = k0;
  while (k1 < s.size() && isKeyChar(s[k1])) ++k1;
  if (k1 == k0) return std::nullopt;
  Match m{std::string(s.substr(k0, k1 - k0)), exported, {}};
  if (size_t eq = skipSpace(s, k1); eq < s.size() && s[eq] == '=') {
    m.span = valueAt(s, eq + 1);
    return m;
  }
  if (k1 < s.size() && s[k1] == ':') {
    if (size_t blank = spaceLen(s, k1 + 1)) {
      m.span = valueAt(s, k1 + 1 + blank);
      return m;
    }
  }
  return std::nullopt;
}

std::optional<Match> matchAt(std::string_view s, size_t q) {
  if (s.substr(q, 6) == "export" && spaceLen(s, q + 6)) {
    if (auto m = keyAt(s, skipSpace(s, q + 6), true)) return m;
  }
  return keyAt(s, q, false);
}

std::string_view trimSpace(std::string_view v) {
  v.remove_prefix(skipSpace(v, 0));
  for (bool more = true; more && !v.empty();) {
    more = false;
    for (size_t n = 1; n <= 3 && n <= v.size(); ++n) {
      if (spaceLen(v, v.size() - n) == n) {
        v.remove_suffix(n);
        more = true;
        break;
      }
    }
  }
  return v;
}

// value.replace(/^(['"`])([\s\S]*)\1$/mg, '$2')
std::string dropQuotes(std::string_view v) {
  std::string out;
  size_t p = 0;
  while (p < v.size()) {
    if (lineStart(v, p) && isQuote(v[p])) {
      size_t e = v.size() - 1;
      while (e > p && !(v[e] == v[p] && (e + 1 == v.size() || breakLen(v, e + 1)))) --e;
      if (e > p) {
        out.append(v.substr(p + 1, e - p - 1));
        p = e + 1;
        continue;
      }
    }
    out += v[p++];
  }
  return out;
}

std::string loadedValue(std::string_view raw) {
  std::string_view v = trimSpace(raw);
  const bool doubleQuoted = !v.empty() && v[0] == '"';
  std::string out = dropQuotes(v);
  if (doubleQuoted) out = core::ReplaceAll(core::ReplaceAll(out, "\\n", "\n"), "\\r", "\r");
  return out;
}

}  // namespace

std::vector<DotenvRead> ReadDotenv(std::string_view text) {
  // The loader's view of the text, and where each of its bytes came from.
  std::string s;
  std::vector<size_t> from;
  s.reserve(text.size());
  from.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    from.push_back(i);
    if (text[i] != '\r') {
      s += text[i];
      continue;
    }
    s += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  from.push_back(text.size());

  std::vector<DotenvRead> out;
  size_t pos = 0;
  while (pos <= s.size()) {
    while (pos < s.size() && !lineStart(s, pos)) ++pos;
    if (!lineStart(s, pos)) break;
    size_t q = skipSpace(s, pos);
    if (q >= s.size()) break;
    auto m = matchAt(s, q);
    if (!m) {
      pos = q + 1;
      continue;
    }
    size_t b = q;
    while (!lineStart(s, b)) --b;
    size_t last = m->span.valueEnd;
    if (last > 0 && s[last - 1] == '\n') {
      last -= 1;
    } else if (last >= 3 && breakLen(s, last - 3) == 3) {
      last -= 3;
    }
    while (last < s.size() && !breakLen(s, last)) ++last;
    DotenvRead r;
    r.key = std::move(m->key);
    r.exported = m->exported;
    r.quoted = m->span.quoted;
    r.value =
        loadedValue(std::string_view(s).substr(m->span.valueBegin, m->span.valueEnd - m->span.valueBegin));
    r.begin = from[b];
    r.end = from[last];
    out.push_back(std::move(r));
    pos = m->span.matchEnd;
  }
  return out;
}

std::map<std::string, std::string> DotenvVariables(const std::vector<DotenvRead>& reads) {
  std::map<std::string, std::string> out;
  for (const auto& r : reads) out[r.key] = r.value;
  return out;
}

}  // namespace merge
