// MergeToml: the generator's edits applied to an existing config.toml.
#include "merge/toml_merge.hpp"

#include "merge/toml_doc.hpp"
#include "merge/toml_lookup.hpp"

namespace merge {
namespace {

// Stops at the first edit that fails and leaves the edits already made in doc, which is why
// MergeToml must not use doc after an error.
core::Status applyEdits(TomlDoc& doc, const gen::KVList& rootKeys, const std::vector<std::string>& removeKeys,
                        const std::vector<gen::TomlTable>& tables, const TomlTableKeys& tableKeys) {
  // The empty table name stands for the top level of the document here; the tableKeys loop below
  // passes a real name to the same method.
  for (const auto& kv : rootKeys) {
    if (auto st = doc.setKey("", kv.Key, kv.Value); !st) return st;
  }
  for (const auto& key : removeKeys) {
    if (auto st = doc.removeRootKey(key); !st) return st;
  }
  for (const auto& table : tables) {
    if (auto st = doc.replaceTable(table.Name, table.Lines); !st) return st;
  }
  // std::map iterates in ascending byte order of the names.
  for (const auto& [name, pairs] : tableKeys) {
    for (const auto& kv : pairs) {
      if (auto st = doc.setKey(name, kv.Key, kv.Value); !st) return st;
    }
  }
  return {};
}

}  // namespace

core::Result<std::string> MergeToml(std::string_view present, std::string_view configToml,
                                    const gen::KVList& rootKeys, const std::vector<std::string>& removeKeys,
                                    const std::vector<gen::TomlTable>& tables,
                                    const TomlTableKeys& tableKeys) {
  // The parsed table is thrown away and serves only as a gate. It turns down text such as a = 1
  // followed by a = 2 before the line editor sees it.
  if (auto parsed = parseTomlTable(present); !parsed) {
    return core::Fail(core::Error::Wrap("原 config.toml 不是合法的 TOML：", parsed.error()));
  }
  auto doc = parseTomlDoc(present);
  if (!doc) return core::Fail(doc.error());
  if (auto st = applyEdits(*doc, rootKeys, removeKeys, tables, tableKeys); !st) return core::Fail(st.error());
  std::string merged = doc->String();
  // The check runs on the final string, not on doc, so what gets parsed and compared is exactly
  // what the caller receives. A failure here returns the error and drops merged.
  if (auto st = verifyToml(merged, configToml, present, rootKeys, removeKeys, tables, tableKeys); !st) {
    return core::Fail(st.error());
  }
  return merged;
}

core::Result<std::string> MergeToml(std::string_view present, std::string_view configToml,
                                    const gen::TomlEdits& edits) {
  return MergeToml(present, configToml, edits.RootKeys, edits.RemoveKeys, edits.Tables, edits.TableKeys);
}

}  // namespace merge
