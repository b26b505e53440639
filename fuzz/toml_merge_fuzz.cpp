// Fuzzes MergeToml with the Codex edits of both shapes. A merge of valid TOML
// fails only when the editor cannot classify a line or the file gives our
// keys other types; a text it returns must parse, verify, merge again to
// itself, and hold every value of the input that the edits do not own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"
#include "fuzz_check.hpp"
#include "gen/codex.hpp"
#include "merge/toml_doc.hpp"
#include "merge/toml_lookup.hpp"
#include "merge/toml_merge.hpp"

namespace {

using fuzz::check;

const gen::CodexOutput& codexOutput(bool openai) {
  static const gen::CodexOutput outputs[2] = {
      [] {
        gen::Inputs in{"sk-fuzz\"key", "gemini",        "https://relay.example/v1",
                       std::nullopt,   "C:\\c\\m.json", ""};
        return gen::GenerateCodex(in);
      }(),
      [] {
        gen::Inputs in{"sk-fuzz", "openai", "https://relay.example/v1", std::nullopt, "/home/u/m.json", ""};
        return gen::GenerateCodex(in);
      }(),
  };
  return outputs[openai ? 1 : 0];
}

// Whether `root` has a table at the first `count` parts of the path.
bool keptTable(const toml::table& root, const std::vector<std::string>& parts, size_t count) {
  const toml::table* at = &root;
  for (size_t i = 0; i < count && at != nullptr; ++i) at = at->get_as<toml::table>(parts[i]);
  return at != nullptr;
}

// Removes the dotted path from the table, then every ancestor left empty
// that `kept` (when given) does not have.
void erasePath(toml::table& root, std::string_view dotted, const toml::table* kept) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t dot; (dot = dotted.find('.', from)) != std::string_view::npos; from = dot + 1) {
    parts.emplace_back(dotted.substr(from, dot - from));
  }
  parts.emplace_back(dotted.substr(from));
  std::vector<toml::table*> chain{&root};
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    toml::table* next = chain.back()->get_as<toml::table>(parts[i]);
    if (next == nullptr) break;
    chain.push_back(next);
  }
  if (chain.size() == parts.size()) chain.back()->erase(parts.back());
  for (size_t i = chain.size() - 1; i > 0; --i) {
    if (!chain[i]->empty()) break;
    if (kept != nullptr && keptTable(*kept, parts, i)) break;
    chain[i - 1]->erase(parts[i - 1]);
  }
}

// Drops what the edits own; a table `kept` has stays even when left empty.
void dropOwned(toml::table& t, const gen::TomlEdits& e, const toml::table* kept = nullptr) {
  for (const auto& kv : e.RootKeys) t.erase(kv.Key);
  for (const auto& key : e.RemoveKeys) t.erase(key);
  for (const auto& table : e.Tables) erasePath(t, table.Name, kept);
  for (const auto& [name, pairs] : e.TableKeys) {
    for (const auto& kv : pairs) erasePath(t, name + "." + kv.Key, kept);
  }
}

// Edits re-parse only the lines they touch: after each one the statements
// must equal those of a full parse, and a failed edit must change nothing.
void checkEdits(std::string_view present, const gen::TomlEdits& e) {
  auto doc = merge::parseTomlDoc(present);
  if (!doc) return;
  auto same = [&] {
    auto fresh = merge::parseTomlDoc(doc->String());
    check(fresh.has_value() && fresh->stmts() == doc->stmts());
  };
  for (const auto& kv : e.RootKeys) {
    if (doc->setKey("", kv.Key, kv.Value)) same();
  }
  if (doc->removeRootKey("model_reasoning_effort")) same();
  for (const auto& t : e.Tables) {
    if (doc->replaceTable(t.Name, t.Lines)) same();
  }
  // An edit that fails changes nothing. A value that is no TOML need not
  // fail: the editor classifies lines, it does not validate them, and the
  // rest of the line (a comment holding quotes, say) can close the broken
  // string. The merge's verification is what refuses such a result.
  std::string before = doc->String();
  if (!doc->setKey("features", "broken", "\"open")) check(doc->String() == before);
  same();
}

// Whether the present document gives one of our paths a type our edits
// cannot take without changing the user's value: an enclosing table that is
// no table (or an array of tables), or a table where we set a plain value.
bool conflictsWithOurPaths(const toml::table& present, const gen::TomlEdits& e) {
  auto blocked = [&](const std::string& dotted, bool wantTable) {
    const toml::node* at = &present;
    auto parts = core::Split(dotted, ".");
    for (size_t i = 0; i < parts.size(); ++i) {
      const toml::table* t = at->as_table();
      if (t == nullptr) return true;
      at = t->get(parts[i]);
      if (at == nullptr) return false;
    }
    return wantTable ? !at->is_table() : at->is_table() || at->is_array_of_tables();
  };
  for (const auto& kv : e.RootKeys) {
    if (blocked(kv.Key, false)) return true;
  }
  for (const auto& t : e.Tables) {
    if (blocked(t.Name, true)) return true;
  }
  for (const auto& [name, pairs] : e.TableKeys) {
    if (blocked(name, true)) return true;
    for (const auto& kv : pairs) {
      if (blocked(name + "." + kv.Key, false)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& out = codexOutput(data[0] & 1);
  std::string_view present(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkEdits(present, out.Edits);
  auto merged = merge::MergeToml(present, out.ConfigTOML, out.Edits);
  if (!merged) {
    // A file that parses is merged whatever the shape of its tables, unless
    // the editor cannot classify its lines or it gives our paths other types.
    auto valid = merge::parseTomlTable(present);
    check(!valid || merged.error().Is(merge::ErrTomlStructure()) || conflictsWithOurPaths(*valid, out.Edits));
    return 0;
  }

  auto parsed = merge::parseTomlTable(*merged);
  check(parsed.has_value());
  check(merge::verifyToml(*merged, out.ConfigTOML, present, out.Edits.RootKeys, out.Edits.RemoveKeys,
                          out.Edits.Tables, out.Edits.TableKeys)
            .has_value());

  auto again = merge::MergeToml(*merged, out.ConfigTOML, out.Edits);
  check(again.has_value() && *again == *merged);

  auto before = merge::parseTomlTable(present);
  check(before.has_value());
  dropOwned(*before, out.Edits);
  dropOwned(*parsed, out.Edits, &*before);
  check(merge::sameValue(&*before, &*parsed));
  return 0;
}
