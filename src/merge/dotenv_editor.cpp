// Recognising dotenv assignments and rewriting the ones we own.
#include "merge/dotenv_editor.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "core/dotenv_string.hpp"
#include "core/text.hpp"
#include "merge/dotenv_reader.hpp"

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

namespace {

bool isOurs(const gen::KVList& pairs, std::string_view key) {
  return std::any_of(pairs.begin(), pairs.end(), [&](const gen::KV& kv) { return kv.Key == key; });
}

int lineNumber(std::string_view text, size_t offset) {
  return 1 +
         static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The length of the line break at text[i] as the loader counts one (CR LF,
// CR, LF, U+2028, U+2029), or 0.
size_t lineBreakAt(std::string_view text, size_t i) {
  if (text.substr(i, 2) == "\r\n") return 2;
  if (i < text.size() && (text[i] == '\r' || text[i] == '\n')) return 1;
  if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") return 3;
  return 0;
}

// A note for an assignment whose value takes in later lines that a person
// would read as assignments, when ours are involved: the user should see why
// a line that looks like one is not read as one, or why it went away.
std::optional<std::string> swallowNote(std::string_view text, const DotenvRead& r, const gen::KVList& pairs) {
  std::string_view region = text.substr(r.begin, r.end - r.begin);
  size_t cut = region.find_first_of("\r\n");
  if (cut == std::string_view::npos) return std::nullopt;
  bool looksLikeAssignment = false, oursInside = false;
  for (const auto& line : core::Split(core::ReplaceAll(region.substr(cut + 1), "\r", "\n"), "\n")) {
    auto assign = parseDotenvAssign(line);
    if (!assign) continue;
    looksLikeAssignment = true;
    oursInside = oursInside || isOurs(pairs, assign->key);
  }
  const bool oursOuter = isOurs(pairs, r.key);
  if (!looksLikeAssignment || !(oursInside || oursOuter)) return std::nullopt;
  std::string lines = core::Sprintf("第 %d–%d 行", lineNumber(text, r.begin), lineNumber(text, r.end));
  std::string note = r.quoted ? lines + "在同一个引号里，Gemini CLI 会把它们读成 " + r.key + " 的值"
                              : lines + "会被 Gemini CLI 一起读成 " + r.key + " 的值";
  if (oursOuter) note += "，这几行已一起换成新的设置";
  return note;
}

// The ways a value can be written, preferred first, that read back as the
// value on a line of their own.
std::vector<std::string> valueForms(std::string_view value) {
  std::string v(value);
  std::vector<std::string> out;
  for (const auto& form : {DotenvValue(v), v, "\"" + v + "\"", "'" + v + "'", "`" + v + "`"}) {
    if (std::find(out.begin(), out.end(), form) != out.end()) continue;
    auto read = ReadDotenv("K=" + form);
    if (read.size() == 1 && read[0].value == value) out.push_back(form);
  }
  if (out.empty()) out.push_back(DotenvValue(v));
  return out;
}

struct Edit {
  const gen::KV* pair = nullptr;  // the pair whose line replaces this assignment; none: the assignment goes
  bool exported = false;
  size_t begin = 0, end = 0;
};

// What a merge changes: the assignments that get our line or go, in text
// order; the pairs to add; the names that occurred more than once, in the
// order of their first repeat.
struct EditPlan {
  std::vector<Edit> edits;
  std::vector<const gen::KV*> missing;
  std::vector<std::string> repeated;
};

EditPlan planEdits(std::string_view present, const std::vector<DotenvRead>& reads, const gen::KVList& pairs) {
  EditPlan plan;
  std::vector<std::pair<size_t, std::string>> repeats;  // where the first repeat is, and the name
  for (const auto& kv : pairs) {
    std::vector<const DotenvRead*> mine;
    for (const auto& r : reads) {
      if (r.key == kv.Key) mine.push_back(&r);
    }
    if (mine.empty()) {
      plan.missing.push_back(&kv);
      continue;
    }
    // One line in the first one's place; exported when any copy was, so a
    // shell that sources the file still exports it.
    const bool exported =
        std::any_of(mine.begin(), mine.end(), [](const DotenvRead* r) { return r->exported; });
    plan.edits.push_back({&kv, exported, mine[0]->begin, mine[0]->end});
    for (size_t i = 1; i < mine.size(); ++i) {
      plan.edits.push_back(
          {nullptr, false, mine[i]->begin, mine[i]->end + lineBreakAt(present, mine[i]->end)});
    }
    if (mine.size() > 1) repeats.emplace_back(mine[1]->begin, kv.Key);
  }
  std::sort(plan.edits.begin(), plan.edits.end(),
            [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  std::sort(repeats.begin(), repeats.end());
  for (auto& r : repeats) plan.repeated.push_back(std::move(r.second));
  return plan;
}

// The merged text for one choice of how each of our values is written.
class TextBuilder {
 public:
  TextBuilder(std::string_view present, const EditPlan& plan, const gen::KVList& pairs)
      : present_(present), plan_(plan) {
    for (const auto& kv : pairs) forms_[kv.Key] = valueForms(kv.Value);
  }

  /// The forms of `key`'s value that read back as it, preferred first.
  size_t formCount(const std::string& key) const { return forms_.at(key).size(); }

  /// The text with form chosen[key] of each value (0 when not given);
  /// keepTail puts the lines we add before a last line without a line break.
  std::string build(const std::map<std::string, size_t>& chosen, bool keepTail) const {
    auto line = [&](const gen::KV& kv) {
      auto it = chosen.find(kv.Key);
      return kv.Key + "=" + forms_.at(kv.Key)[it == chosen.end() ? 0 : it->second];
    };
    std::string out;
    size_t at = 0;
    for (const auto& e : plan_.edits) {
      out.append(present_.substr(at, e.begin - at));
      if (e.pair) out += std::string(e.exported ? "export " : "") + line(*e.pair);
      at = e.end;
    }
    out.append(present_.substr(at));
    std::string tail;
    if (keepTail && !out.empty() && out.back() != '\n' && out.back() != '\r') {
      size_t cut = out.find_last_of("\r\n");
      cut = cut == std::string::npos ? 0 : cut + 1;
      tail = out.substr(cut) + "\n";
      out.resize(cut);
    } else if (!out.empty() && out.back() != '\n') {
      out += '\n';
    }
    for (const auto* kv : plan_.missing) out += line(*kv) + "\n";
    return out + tail;
  }

 private:
  std::string_view present_;
  const EditPlan& plan_;
  std::map<std::string, std::vector<std::string>> forms_;
};

// The names the loader reads otherwise than `want` in `text`, ours first,
// and how many of them are ours.
struct Misread {
  size_t ours = 0;
  std::vector<std::string> names;
};

Misread misread(const std::string& text, const std::map<std::string, std::string>& want,
                const gen::KVList& pairs) {
  auto got = DotenvVariables(ReadDotenv(text));
  std::vector<std::string> ours, others;
  for (const auto& [name, value] : want) {
    auto it = got.find(name);
    if (it == got.end() || it->second != value) (isOurs(pairs, name) ? ours : others).push_back(name);
  }
  for (const auto& [name, value] : got) {
    if (!want.contains(name)) others.push_back(name);
  }
  Misread out{ours.size(), std::move(ours)};
  out.names.insert(out.names.end(), others.begin(), others.end());
  return out;
}

// A written line can change what the lines around it read as (a value left
// empty takes a quoted next line; a quote of ours closes an earlier unclosed
// one): then another form of one of our values is tried. A last line that
// the line break after it would change (`NAME:` takes the next line as its
// value) gets our new lines before it. Failing all, the text in which most
// of ours read right is taken, with what still reads wrong.
std::pair<std::string, Misread> chooseText(const TextBuilder& builder,
                                           const std::map<std::string, std::string>& want,
                                           const gen::KVList& pairs) {
  std::optional<std::pair<std::string, Misread>> best;
  auto attempt = [&](const std::map<std::string, size_t>& chosen, bool keepTail) {
    std::string text = builder.build(chosen, keepTail);
    Misread wrong = misread(text, want, pairs);
    if (!best || wrong.ours < best->second.ours ||
        (wrong.ours == best->second.ours && wrong.names.size() < best->second.names.size())) {
      best.emplace(std::move(text), std::move(wrong));
    }
    return best->second.names.empty();
  };
  for (bool keepTail : {false, true}) {
    std::map<std::string, size_t> chosen;
    if (attempt(chosen, keepTail)) break;
    bool right = false;
    for (size_t k = 0; !right && k < pairs.size(); ++k) {
      const auto& key = pairs[k].Key;
      for (size_t f = 1; !right && f < builder.formCount(key); ++f) {
        chosen[key] = f;
        right = attempt(chosen, keepTail);
      }
      if (!right) chosen[key] = 0;
    }
    if (right) break;
  }
  return std::move(*best);
}

}  // namespace

NotedText MergeDotenv(std::string_view present, const gen::KVList& pairs) {
  const auto reads = ReadDotenv(present);
  auto want = DotenvVariables(reads);
  for (const auto& kv : pairs) want[kv.Key] = kv.Value;
  const EditPlan plan = planEdits(present, reads, pairs);

  NotedText result;
  for (const auto& r : reads) {
    if (auto note = swallowNote(present, r, pairs)) result.notes.push_back(*note);
  }
  auto [text, wrong] = chooseText(TextBuilder(present, plan, pairs), want, pairs);
  result.text = std::move(text);
  if (!wrong.names.empty()) {
    result.notes.push_back("按 Gemini CLI 的读法检查，写入后 " + core::Join(wrong.names, "、") +
                           " 读出来和预期不一致，请打开文件核对");
  }
  if (!plan.repeated.empty()) {
    result.notes.push_back("删除了重复出现的 " + core::Join(plan.repeated, "、") +
                           "（只保留第一处，否则后面的旧值会顶掉新值）");
  }
  return result;
}

}  // namespace merge
