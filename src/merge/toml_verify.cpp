// Checking a merged config.toml against the generated template, on parsed values.
#include <exception>

#include "core/text.hpp"
#include "core/utf.hpp"
#include "merge/toml_lookup.hpp"
#include "merge/toml_merge.hpp"

namespace merge {

namespace {

// toml++ 3.3 reaches __builtin_unreachable() when it asks whether some
// non-ASCII characters are blanks (U+00A1..U+0499, U+2C5E..U+3057 and
// U+FB06..U+FF00, save the real blanks among them): undefined behaviour that
// can crash on text as ordinary as a line-continued string with an accented
// letter. Such characters are valid only inside strings and comments, where
// any other non-ASCII character is valid too, so before parsing each of them
// becomes two characters the library handles: kEscape and a plane-15
// character, with kEscape itself doubled. The mapping is injective, keeps
// validity, and parsed values stay comparable with each other.
constexpr char32_t kEscape = U'\U0010FFFD';

bool tripsBlankCheck(char32_t c) {
  if (c == U'\u00A0' || c == U'\u3000' || c == U'\uFEFF') return false;
  return (c > 0xA0 && c < 0x49A) || (c >= 0x2C5E && c < 0x3058) || (c >= 0xFB06 && c <= 0xFF00);
}

std::string avoidBlankCheckBug(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out += text[i++];
      continue;
    }
    size_t len = 0;
    char32_t c = core::DecodeUtf8At(text, i, len);
    if (c == kEscape || tripsBlankCheck(c)) {
      core::AppendUtf8(out, kEscape);
      core::AppendUtf8(out, c == kEscape ? kEscape : 0xF0000 + c);
    } else {
      out.append(text.substr(i, len));  // invalid bytes stay for the parser to reject
    }
    i += len;
  }
  return out;
}

// Where the character at `column` (counted in characters from 1) of line
// `line` of the rewritten text stands in the original text: its column there,
// every character avoidBlankCheckBug doubled counting once, and its bytes.
struct OriginalPlace {
  size_t column = 1;
  std::string_view character;
};

OriginalPlace originalAt(std::string_view text, size_t line, size_t column) {
  size_t start = 0;
  for (size_t n = 1; n < line; ++n) {
    size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) return {column, {}};
    start = feed + 1;
  }
  OriginalPlace at;
  size_t rewritten = 1;
  for (size_t i = start; i < text.size() && text[i] != '\n';) {
    size_t len = 1;
    char32_t c = static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : core::DecodeUtf8At(text, i, len);
    size_t width = c == kEscape || tripsBlankCheck(c) ? 2 : 1;
    if (rewritten + width > column) {
      at.character = text.substr(i, len);
      break;
    }
    rewritten += width;
    ++at.column;
    i += len;
  }
  return at;
}

// The parser's description names the character it saw; one that was
// rewritten shows as kEscape and is put back as the user wrote it.
std::string originalDescription(std::string_view description, std::string_view character) {
  std::string escape;
  core::AppendUtf8(escape, kEscape);
  std::string out(description);
  if (character.empty()) return out;
  for (size_t i = out.find(escape); i != std::string::npos; i = out.find(escape, i + character.size())) {
    out.replace(i, escape.size(), character);
  }
  return out;
}

}  // namespace

core::Result<toml::table> parseTomlTable(std::string_view text) {
  try {
    return toml::parse(avoidBlankCheckBug(text));
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    OriginalPlace place = originalAt(text, at.line, at.column);
    std::string description = originalDescription(e.description(), place.character);
    return core::Fail(core::Sprintf("%s（第 %u 行第 %zu 列）", description.c_str(),
                                    static_cast<unsigned>(at.line), place.column));
  } catch (const std::exception& e) {
    return core::Fail(std::string(e.what()));
  }
}

const toml::node* lookup(const toml::table& root, std::string_view dotted) {
  const toml::node* at = &root;
  for (const auto& part : core::Split(dotted, ".")) {
    const toml::table* t = at->as_table();
    if (t == nullptr) return nullptr;
    at = t->get(part);
    if (at == nullptr) return nullptr;
  }
  return at;
}

bool sameValue(const toml::node* a, const toml::node* b) {
  return toml::node_view<const toml::node>(a) == toml::node_view<const toml::node>(b);
}

namespace {

const toml::node* member(const toml::node* table, std::string_view key) {
  if (table == nullptr || !table->is_table()) return nullptr;
  return table->as_table()->get(key);
}

std::vector<std::string> pathParts(std::string_view dotted) {
  return core::Split(dotted, ".");
}

toml::table* tableAt(toml::table& root, const std::vector<std::string>& parts, size_t count) {
  toml::table* at = &root;
  for (size_t i = 0; i < count && at != nullptr; ++i) at = at->get_as<toml::table>(parts[i]);
  return at;
}

// Removes the member at `parts` and then every table on the way that this
// leaves empty, so that a table the merge created only to hold our keys
// compares equal to its absence. A table that `kept` still has stays even
// when empty: the user's own empty [model_providers] is not the merge's.
void erasePath(toml::table& root, const std::vector<std::string>& parts, toml::table* kept = nullptr) {
  std::vector<toml::table*> chain{&root};
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    toml::table* next = chain.back()->get_as<toml::table>(parts[i]);
    if (next == nullptr) return;
    chain.push_back(next);
  }
  chain.back()->erase(parts.back());
  for (size_t i = chain.size() - 1; i > 0; --i) {
    if (!chain[i]->empty()) break;
    if (kept != nullptr && tableAt(*kept, parts, i) != nullptr) break;
    chain[i - 1]->erase(parts[i - 1]);
  }
}

toml::table* tableAt(toml::table& root, const std::vector<std::string>& parts) {
  return tableAt(root, parts, parts.size());
}

// The dotted path of the first value that differs between a and b, or "".
std::string firstDifference(const toml::table& a, const toml::table& b, const std::string& prefix) {
  auto name = [&](std::string_view key) {
    return prefix.empty() ? std::string(key) : prefix + "." + std::string(key);
  };
  for (const auto& [key, value] : a) {
    const toml::node* other = b.get(key.str());
    if (other != nullptr && value.is_table() && other->is_table()) {
      std::string inner = firstDifference(*value.as_table(), *other->as_table(), name(key.str()));
      if (!inner.empty()) return inner;
    } else if (!sameValue(&value, other)) {
      return name(key.str());
    }
  }
  for (const auto& [key, value] : b) {
    if (!a.contains(key.str())) return name(key.str());
  }
  return {};
}

// Drops from both documents what the edits own: our root keys and the keys
// to remove, the members our replaced tables define (a replaced table may
// lose members that the merged text no longer has, its old body), and our
// table keys. What is left must be equal. The merged document is pruned
// last, so that a table the user kept (even empty) is kept there too.
void dropOwned(toml::table& before, toml::table& after, const toml::table& want, const gen::KVList& rootKeys,
               const std::vector<std::string>& removeKeys, const std::vector<gen::TomlTable>& tables,
               const TomlTableKeys& tableKeys) {
  for (const auto& kv : rootKeys) {
    before.erase(kv.Key);
    after.erase(kv.Key);
  }
  for (const auto& key : removeKeys) before.erase(key);

  std::vector<std::vector<std::string>> owned, oldBody;
  auto path = [](const std::vector<std::string>& parts, std::string_view key) {
    auto out = parts;
    out.emplace_back(key);
    return out;
  };
  for (const auto& table : tables) {
    auto parts = pathParts(table.Name);
    const toml::node* ours = lookup(want, table.Name);
    if (ours != nullptr && ours->is_table()) {
      for (const auto& [key, value] : *ours->as_table()) owned.push_back(path(parts, key.str()));
    }
    if (const toml::table* old = tableAt(before, parts)) {
      const toml::table* now = tableAt(after, parts);
      for (const auto& [key, value] : *old) {
        if (now == nullptr || !now->contains(key.str())) oldBody.push_back(path(parts, key.str()));
      }
    }
  }
  for (const auto& [name, pairs] : tableKeys) {
    auto parts = pathParts(name);
    for (const auto& kv : pairs) owned.push_back(path(parts, kv.Key));
  }
  for (const auto& parts : owned) erasePath(before, parts);
  for (const auto& parts : oldBody) erasePath(before, parts);
  for (const auto& parts : owned) erasePath(after, parts, &before);
}

}  // namespace

core::Status verifyToml(std::string_view merged, std::string_view configToml, std::string_view present,
                        const gen::KVList& rootKeys, const std::vector<std::string>& removeKeys,
                        const std::vector<gen::TomlTable>& tables, const TomlTableKeys& tableKeys) {
  auto got = parseTomlTable(merged);
  if (!got) return core::Fail(core::Error::Wrap("合并后的 config.toml 无法解析：", got.error()));
  auto want = parseTomlTable(configToml);
  if (!want) return core::Fail(core::Error::Wrap("生成的模板无法解析：", want.error()));
  auto before = parseTomlTable(present);
  if (!before) return core::Fail(core::Error::Wrap("原 config.toml 不是合法的 TOML：", before.error()));

  for (const auto& kv : rootKeys) {
    if (!sameValue(got->get(kv.Key), want->get(kv.Key))) {
      return core::Fail(core::Sprintf("合并校验失败：%s", kv.Key.c_str()));
    }
  }
  for (const auto& key : removeKeys) {
    if (got->contains(key)) return core::Fail(core::Sprintf("合并校验失败：%s 未删除", key.c_str()));
  }
  for (const auto& table : tables) {
    const toml::node* gotTable = lookup(*got, table.Name);
    const toml::node* wantTable = lookup(*want, table.Name);
    bool ok = gotTable != nullptr && gotTable->is_table() && wantTable != nullptr && wantTable->is_table();
    for (const auto& [key, value] : ok ? *wantTable->as_table() : toml::table{}) {
      ok = ok && sameValue(member(gotTable, key.str()), &value);
    }
    if (!ok) return core::Fail(core::Sprintf("合并校验失败：[%s]", table.Name.c_str()));
  }
  for (const auto& [name, pairs] : tableKeys) {
    const toml::node* gotTable = lookup(*got, name);
    const toml::node* wantTable = lookup(*want, name);
    for (const auto& kv : pairs) {
      bool ok = gotTable != nullptr && gotTable->is_table() &&
                sameValue(member(gotTable, kv.Key), member(wantTable, kv.Key));
      if (!ok) return core::Fail(core::Sprintf("合并校验失败：[%s] %s", name.c_str(), kv.Key.c_str()));
    }
  }
  // Everything the edits do not own is as it was.
  dropOwned(*before, *got, *want, rootKeys, removeKeys, tables, tableKeys);
  if (std::string changed = firstDifference(*before, *got, ""); !changed.empty()) {
    return core::Fail(core::Sprintf("合并校验失败：%s 被改动", changed.c_str()));
  }
  return {};
}

}  // namespace merge
