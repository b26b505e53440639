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

}  // namespace

core::Result<toml::table> parseTomlTable(std::string_view text) {
  try {
    return toml::parse(avoidBlankCheckBug(text));
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    return core::Fail(core::Sprintf("%.*s（第 %u 行第 %u 列）", static_cast<int>(e.description().size()),
                                    e.description().data(), static_cast<unsigned>(at.line),
                                    static_cast<unsigned>(at.column)));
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

}  // namespace

core::Status verifyToml(std::string_view merged, std::string_view configToml, const gen::KVList& rootKeys,
                        const std::vector<std::string>& removeKeys, const std::vector<gen::TomlTable>& tables,
                        const TomlTableKeys& tableKeys) {
  auto got = parseTomlTable(merged);
  if (!got) return core::Fail(core::Error::Wrap("合并后的 config.toml 无法解析：", got.error()));
  auto want = parseTomlTable(configToml);
  if (!want) return core::Fail(core::Error::Wrap("生成的模板无法解析：", want.error()));

  for (const auto& kv : rootKeys) {
    if (!sameValue(got->get(kv.Key), want->get(kv.Key))) {
      return core::Fail(core::Sprintf("合并校验失败：%s", kv.Key.c_str()));
    }
  }
  for (const auto& key : removeKeys) {
    if (got->contains(key)) return core::Fail(core::Sprintf("合并校验失败：%s 未删除", key.c_str()));
  }
  for (const auto& table : tables) {
    if (!sameValue(lookup(*got, table.Name), lookup(*want, table.Name))) {
      return core::Fail(core::Sprintf("合并校验失败：[%s]", table.Name.c_str()));
    }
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
  return {};
}

}  // namespace merge
