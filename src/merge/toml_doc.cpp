// Statements of a config.toml and the whole-line edits on them.
#include "merge/toml_doc.hpp"

#include <cstddef>
#include <iterator>

#include "core/text.hpp"

namespace merge {
namespace {

core::Error lineError(int index) {
  return core::Error::Wrap("", ErrTomlStructure(), core::Sprintf(": 第 %d 行", index + 1));
}

// Parts joined with "."; a part that is no bare key keeps its quotes, so
// that "a.b" (one part) never reads as the path a.b.
std::string joinPath(const std::vector<std::string>& parts) {
  return renderKeyPath(parts);
}

bool startsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// Classifies lines into statements (a key/value may take several lines),
// from line `first` under `owner`, appending to out. Stops before the first
// statement at which stopAt(line) holds; returns that line, or the number of
// lines at the end.
template <class Stop>
core::Result<int> parseLines(const std::vector<std::string>& lines, int first, std::string owner,
                             std::vector<Stmt>& out, Stop stopAt) {
  int n = static_cast<int>(lines.size());
  for (int i = first; i < n;) {
    if (stopAt(i)) return i;
    std::string_view t = core::TrimSpace(lines[i]);
    Stmt s;
    s.start = i;
    s.end = i + 1;
    if (t.empty() || t[0] == '#') {
      s.kind = StmtBlank;
    } else if (t[0] == '[') {
      s.kind = StmtHeader;
      s.isArray = startsWith(t, "[[");
      auto path = parseKeyPath(t.substr(s.isArray ? 2 : 1));
      if (!path) return core::Fail(lineError(i));
      if (!startsWith(core::TrimSpace(path->rest), s.isArray ? "]]" : "]")) return core::Fail(lineError(i));
      s.table = joinPath(path->parts);
      owner = s.isArray ? "[[" + s.table + "]]" : s.table;
    } else {
      s.kind = StmtKV;
      auto path = parseKeyPath(t);
      if (!path) return core::Fail(lineError(i));
      std::string_view rest = core::TrimSpace(path->rest);
      if (!startsWith(rest, "=")) return core::Fail(lineError(i));
      auto end = scanValueEnd(lines, i, rest.substr(1));
      if (!end) return core::Fail(end.error());
      s.end = *end;
      s.key = joinPath(path->parts);
      s.owner = owner;
    }
    i = s.end;
    out.push_back(std::move(s));
  }
  return n;
}

constexpr auto kNoStop = [](int) { return false; };

std::string_view leadingBlanks(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(0, i);
}

}  // namespace

core::Result<TomlDoc> parseTomlDoc(std::string_view text) {
  TomlDoc doc;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty()) doc.lines_ = core::Split(text, "\n");
  if (auto st = parseLines(doc.lines_, 0, "", doc.stmts_, kNoStop); !st) return core::Fail(st.error());
  return doc;
}

// Parsing is sequential and its only state is the current owner, which every
// header resets. So the statements before the edit stay as they are, and once
// the fresh parse reaches a header of the unchanged tail at its shifted place,
// the old statements from there on are valid too: only the lines between are
// parsed again, with the same result as parsing the whole document.
core::Status TomlDoc::replaceLines(int from, int to, const std::vector<std::string>& newLines) {
  std::vector<std::string> added;
  // A new line may hold line feeds (a multi-line value): split it as a re-read would.
  for (const auto& line : newLines) {
    for (auto& piece : core::Split(line, "\n")) added.push_back(std::move(piece));
  }
  size_t first = 0;  // the statement holding line `from`
  while (first < stmts_.size() && stmts_[first].end <= from) ++first;
  int parseStart = first < stmts_.size() ? stmts_[first].start : from;
  std::string owner;
  for (size_t k = first; k-- > 0;) {
    if (stmts_[k].kind != StmtHeader) continue;
    owner = stmts_[k].isArray ? "[[" + stmts_[k].table + "]]" : stmts_[k].table;
    break;
  }

  std::vector<std::string> removed(std::make_move_iterator(lines_.begin() + from),
                                   std::make_move_iterator(lines_.begin() + to));
  lines_.erase(lines_.begin() + from, lines_.begin() + to);
  lines_.insert(lines_.begin() + from, added.begin(), added.end());
  const int delta = static_cast<int>(added.size()) - (to - from);
  const int tailStart = from + static_cast<int>(added.size());

  size_t old = first;  // the first old statement that may still be valid
  auto resyncs = [&](int line) {
    if (line < tailStart) return false;
    while (old < stmts_.size() && stmts_[old].start < line - delta) ++old;
    return old < stmts_.size() && stmts_[old].start == line - delta && stmts_[old].kind == StmtHeader;
  };
  std::vector<Stmt> fresh;
  auto stop = parseLines(lines_, parseStart, std::move(owner), fresh, resyncs);
  if (!stop) {
    lines_.erase(lines_.begin() + from, lines_.begin() + tailStart);
    lines_.insert(lines_.begin() + from, std::make_move_iterator(removed.begin()),
                  std::make_move_iterator(removed.end()));
    return core::Fail(stop.error());
  }
  size_t keep = *stop < static_cast<int>(lines_.size()) ? old : stmts_.size();
  for (size_t k = keep; k < stmts_.size(); ++k) {
    stmts_[k].start += delta;
    stmts_[k].end += delta;
  }
  stmts_.erase(stmts_.begin() + static_cast<std::ptrdiff_t>(first),
               stmts_.begin() + static_cast<std::ptrdiff_t>(keep));
  stmts_.insert(stmts_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(fresh.begin()),
                std::make_move_iterator(fresh.end()));
  return {};
}

core::Status TomlDoc::setKey(std::string_view table, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + " = " + std::string(value);
  if (const Stmt* kv = findKV(table, key)) {
    std::string indented = std::string(leadingBlanks(lines_[kv->start])) + line;
    return replaceLines(kv->start, kv->end, {indented});
  }
  if (table.empty()) {
    int at = rootInsertPoint();
    bool headerFollows = at < static_cast<int>(lines_.size()) && startsWith(core::TrimSpace(lines_[at]), "[");
    if (headerFollows) return replaceLines(at, at, {line, ""});
    return replaceLines(at, at, {line});
  }
  if (const Stmt* header = findHeader(table)) {
    int at = sectionKVEnd(*header);
    return replaceLines(at, at, {line});
  }
  if (auto done = editUnheadedTable(table, {std::string(key)}, value, nullptr)) return *done;
  return appendTable(table, {line});
}

core::Status TomlDoc::removeRootKey(std::string_view key) {
  const Stmt* kv = findKV("", key);
  if (kv == nullptr) return {};
  return replaceLines(kv->start, kv->end, {});
}

core::Status TomlDoc::replaceTable(std::string_view table, const std::vector<std::string>& body) {
  const Stmt* header = findHeader(table);
  if (header != nullptr) return replaceLines(header->end, sectionKVEnd(*header), body);
  if (auto done = editUnheadedTable(table, {}, "", &body)) return *done;
  return appendTable(table, body);
}

std::vector<TomlDoc::PlacedKV> TomlDoc::placedKVs() const {
  std::vector<PlacedKV> out;
  for (const auto& s : stmts_) {
    if (s.kind != StmtKV || startsWith(s.owner, "[[")) continue;
    out.push_back({&s, s.owner.empty() ? s.key : s.owner + "." + s.key});
  }
  return out;
}

std::pair<std::string, size_t> TomlDoc::statementText(const Stmt& s) const {
  std::vector<std::string> own(lines_.begin() + s.start, lines_.begin() + s.end);
  std::string text = core::Join(own, "\n");
  std::string_view first = lines_[s.start];
  size_t at = leadingBlanks(first).size();
  auto path = parseKeyPath(first.substr(at));
  if (!path) return {text, std::string::npos};
  at = static_cast<size_t>(path->rest.data() - first.data());
  while (at < first.size() && (first[at] == ' ' || first[at] == '\t')) ++at;
  if (at >= first.size() || first[at] != '=') return {text, std::string::npos};
  ++at;
  while (at < first.size() && (first[at] == ' ' || first[at] == '\t')) ++at;
  return {text, at};
}

// Tables that users write without a header of their own: `features = { ... }`,
// `features.goals = true`, or `OpenAI = { ... }` and `OpenAI.base_url = ...`
// under [model_providers]. The edit goes where the table is defined, in the
// same shape, so that the file stays valid and every other line stays.
std::optional<core::Status> TomlDoc::editUnheadedTable(std::string_view table,
                                                       const std::vector<std::string>& path,
                                                       std::string_view value,
                                                       const std::vector<std::string>* body) {
  const std::string name(table);
  std::string target = name;
  for (const auto& p : path) target += "." + p;
  std::string inlineBody;
  if (body != nullptr) {
    inlineBody = body->empty() ? "{}" : "{ " + core::Join(*body, ", ") + " }";
    value = inlineBody;
  }
  auto kvs = placedKVs();

  // A statement holding the target itself, or an enclosing table inline.
  for (const auto& kv : kvs) {
    const Stmt& s = *kv.s;
    if (kv.path == target) {
      auto [text, at] = statementText(s);
      if (at == std::string::npos) return std::nullopt;
      std::string line = lines_[s.start].substr(0, at) + std::string(value);
      return replaceLines(s.start, s.end, {line});
    }
    if (startsWith(target, kv.path + ".")) {
      auto [text, at] = statementText(s);
      if (at == std::string::npos || at >= text.size() || text[at] != '{') continue;
      auto rest = core::Split(std::string_view(target).substr(kv.path.size() + 1), ".");
      auto edited = setInlineMember(text, at, rest, value);
      if (!edited) return core::Fail(lineError(s.start));
      return replaceLines(s.start, s.end, {*edited});
    }
  }

  // Dotted keys that define the table's members in some section.
  // (Key/values under a header of a sub-table, [table.sub], are not among them.)
  auto isMember = [&](const PlacedKV& kv) {
    return startsWith(kv.path, name + ".") && kv.s->owner.size() < name.size();
  };
  std::vector<const Stmt*> members;
  for (const auto& kv : kvs) {
    if (isMember(kv)) members.push_back(kv.s);
  }
  if (members.empty()) return std::nullopt;
  const Stmt& last = *members.back();
  const std::string& owner = last.owner;
  std::string relative = owner.empty() ? name : name.substr(owner.size() + 1);
  std::string indent(leadingBlanks(lines_[last.start]));
  std::string prefix = renderKeyPath(core::Split(relative, ".")) + ".";
  if (body == nullptr) {
    std::string line = indent + prefix + renderKeyPath(path) + " = " + std::string(value);
    return replaceLines(last.end, last.end, {line});
  }
  std::vector<std::string> lines;
  for (const auto& b : *body) lines.push_back(indent + prefix + b);
  // Replace the old members, last first so earlier indexes stay valid; the
  // new ones go where the first old one was.
  for (size_t k = members.size(); k-- > 1;) {
    if (auto st = replaceLines(members[k]->start, members[k]->end, {}); !st) return st;
    members = {};
    for (const auto& kv : placedKVs()) {
      if (isMember(kv)) members.push_back(kv.s);
    }
    if (members.size() != k) return core::Fail(lineError(0));
  }
  return replaceLines(members[0]->start, members[0]->end, lines);
}

core::Status TomlDoc::appendTable(std::string_view table, const std::vector<std::string>& body) {
  std::vector<std::string> add;
  if (!lines_.empty() && !core::TrimSpace(lines_.back()).empty()) add.emplace_back();
  add.push_back("[" + std::string(table) + "]");
  add.insert(add.end(), body.begin(), body.end());
  int n = static_cast<int>(lines_.size());
  return replaceLines(n, n, add);
}

const Stmt* TomlDoc::findKV(std::string_view owner, std::string_view key) const {
  for (const auto& s : stmts_) {
    if (s.kind == StmtKV && s.owner == owner && s.key == key) return &s;
  }
  return nullptr;
}

const Stmt* TomlDoc::findHeader(std::string_view table) const {
  for (const auto& s : stmts_) {
    if (s.kind == StmtHeader && !s.isArray && s.table == table) return &s;
  }
  return nullptr;
}

int TomlDoc::rootInsertPoint() const {
  int point = -1;
  for (const auto& s : stmts_) {
    if (s.kind == StmtHeader) return point >= 0 ? point : s.start;
    if (s.kind == StmtKV) point = s.end;
  }
  return point >= 0 ? point : static_cast<int>(lines_.size());
}

int TomlDoc::sectionKVEnd(const Stmt& header) const {
  int end = header.end;
  for (const auto& s : stmts_) {
    if (s.start < header.end) continue;
    if (s.kind == StmtHeader) break;
    if (s.kind == StmtKV) end = s.end;
  }
  return end;
}

std::string TomlDoc::String() const {
  if (lines_.empty()) return "";
  std::string out;
  size_t size = 0;
  for (const auto& l : lines_) size += l.size() + 1;
  out.reserve(size);
  for (const auto& l : lines_) out.append(l).push_back('\n');
  return out;
}

}  // namespace merge
