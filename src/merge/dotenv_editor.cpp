// Recognising dotenv assignments and rewriting the ones we own.
#include "merge/dotenv_editor.hpp"

#include <algorithm>
#include <utility>

#include "core/dotenv_string.hpp"
#include "core/text.hpp"

namespace merge {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isDotenvKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-';
}

size_t skipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && isBlank(s[i])) ++i;
  return i;
}

// Whether only blanks, or blanks and a comment, follow index `i`.
bool valueEndsAt(std::string_view s, size_t i) {
  size_t j = skipBlanks(s, i);
  return j >= s.size() || s[j] == '#' || (s[j] == '\r' && j + 1 == s.size());
}

bool isComment(std::string_view line) {
  size_t i = skipBlanks(line, 0);
  return i < line.size() && line[i] == '#';
}

// The last line of an entry starting at lines[start] whose value begins at
// valuePos. A quoted value ends where a dotenv reader ends it: at the first
// quote of its kind that no backslash escapes, when only blanks or a comment
// follow it on its line; failing that, at the last escaped quote before that
// point that is so followed (a value ending in a backslash, "a b\"), which on
// the opening line itself always ends the value there. It never runs over a
// line that is an assignment or a comment of its own: such lines are the
// user's, and the lines we write must stay entries of their own. A value
// without such a quote is unterminated and takes only its own line.
int entryEnd(const std::vector<std::string>& lines, int start, size_t valuePos) {
  std::string_view first = lines[start];
  size_t v = skipBlanks(first, valuePos);
  if (v >= first.size()) return start;
  char q = first[v];
  if (q != '\'' && q != '"' && q != '`') return start;
  std::vector<std::pair<int, size_t>> escaped;  // line and index of each quote a backslash escapes
  auto lastEscapedClose = [&] {
    for (auto e = escaped.rbegin(); e != escaped.rend(); ++e) {
      if (valueEndsAt(lines[e->first], e->second + 1)) return e->first;
    }
    return start;
  };
  for (int n = start; n < static_cast<int>(lines.size()); ++n) {
    std::string_view s = lines[n];
    if (n > start && (isComment(s) || parseDotenvAssign(s))) break;
    for (size_t i = n == start ? v + 1 : 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == q) {
        escaped.emplace_back(n, ++i);
      } else if (s[i] == q) {
        return valueEndsAt(s, i + 1) ? n : lastEscapedClose();
      }
    }
    if (n != start) continue;
    for (const auto& e : escaped) {
      if (valueEndsAt(s, e.second + 1)) return start;
    }
  }
  return lastEscapedClose();
}

bool contains(std::string_view s, std::string_view any) {
  return s.find_first_of(any) != std::string_view::npos;
}

}  // namespace

std::optional<DotenvAssign> parseDotenvAssign(std::string_view line) {
  DotenvAssign out;
  size_t i = skipBlanks(line, 0);
  if (line.substr(i, 6) == "export" && i + 6 < line.size() && isBlank(line[i + 6])) {
    size_t name = skipBlanks(line, i + 6);
    if (name < line.size() && isDotenvKeyChar(line[name])) {
      out.exported = true;
      i = name;
    }
  }
  size_t end = i;
  while (end < line.size() && isDotenvKeyChar(line[end])) ++end;
  if (end == i) return std::nullopt;
  out.key = std::string(line.substr(i, end - i));
  if (end + 1 < line.size() && line[end] == ':' && isBlank(line[end + 1])) {
    out.valuePos = end + 1;
    return out;
  }
  size_t eq = skipBlanks(line, end);
  if (eq >= line.size() || line[eq] != '=') return std::nullopt;
  out.valuePos = eq + 1;
  return out;
}

std::vector<DotenvEntry> scanDotenv(const std::vector<std::string>& lines) {
  std::vector<DotenvEntry> out;
  for (int n = 0; n < static_cast<int>(lines.size()); ++n) {
    auto assign = parseDotenvAssign(lines[n]);
    if (!assign) continue;
    DotenvEntry e;
    e.start = n;
    e.end = entryEnd(lines, n, assign->valuePos);
    e.key = std::move(assign->key);
    e.exported = assign->exported;
    n = e.end;
    out.push_back(std::move(e));
  }
  return out;
}

std::string DotenvValue(std::string_view v) {
  std::string s(v);
  if (!contains(v, std::string_view(" \t#'\"`\n\r", 8))) return s;
  // In quotes a final backslash would escape the closing quote. Bare, the
  // value reads back the same when it has no leading blank, no comment
  // sign, no line break and does not start with a quote.
  if (v.back() == '\\' && !contains(v, "#\n\r") && !contains(v.substr(0, 1), " \t'\"`")) return s;
  bool hasEscapes = v.find("\\n") != std::string_view::npos || v.find("\\r") != std::string_view::npos;
  if (!contains(v, "\"\n\r") && !hasEscapes) return "\"" + s + "\"";
  if (!contains(v, "'")) return "'" + s + "'";
  if (!contains(v, "`")) return "`" + s + "`";
  // Every quote kind occurs: a double-quoted line with the breaks escaped.
  return "\"" + core::DotenvDoubleQuotedBody(v) + "\"";
}

std::string dotenvLine(bool exported, std::string_view key, std::string_view value) {
  return std::string(exported ? "export " : "") + std::string(key) + "=" + DotenvValue(value);
}

NotedText MergeDotenv(std::string_view present, const gen::KVList& pairs) {
  std::vector<std::string> lines;
  if (!present.empty()) {
    if (present.back() == '\n') present.remove_suffix(1);
    lines = core::Split(present, "\n");
  }
  auto findPair = [&](const std::string& key) {
    return std::find_if(pairs.begin(), pairs.end(), [&](const gen::KV& kv) { return kv.Key == key; });
  };

  std::vector<std::string> out;
  std::vector<std::string> written, duplicates;
  auto has = [](const std::vector<std::string>& list, const std::string& k) {
    return std::find(list.begin(), list.end(), k) != list.end();
  };
  int next = 0;
  for (const auto& e : scanDotenv(lines)) {
    auto pair = findPair(e.key);
    if (pair == pairs.end()) continue;
    out.insert(out.end(), lines.begin() + next, lines.begin() + e.start);
    next = e.end + 1;
    if (has(written, e.key)) {
      if (!has(duplicates, e.key)) duplicates.push_back(e.key);
      continue;
    }
    out.push_back(dotenvLine(e.exported, e.key, pair->Value));
    written.push_back(e.key);
  }
  out.insert(out.end(), lines.begin() + next, lines.end());
  for (const auto& kv : pairs) {
    if (has(written, kv.Key)) continue;
    out.push_back(dotenvLine(false, kv.Key, kv.Value));
    written.push_back(kv.Key);
  }

  NotedText result;
  result.text = core::Join(out, "\n") + "\n";
  if (!duplicates.empty()) {
    result.notes.push_back("删除了重复出现的 " + core::Join(duplicates, "、") +
                           "（只保留第一处，否则后面的旧值会顶掉新值）");
  }
  return result;
}

}  // namespace merge
