#include "apply/manifest.hpp"

#include <nlohmann/json.hpp>

#include "apply/apply_atomic.hpp"
#include "gen/json_string.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

// Appends `s` as a JSON string with the HTML-safe escapes (<, >, & as \u
// escapes), the same form the generated client files use.
void appendString(std::string& out, std::string_view s) {
  out += gen::jsonString(s);
}

void appendKey(std::string& out, const char* indent, const char* key) {
  out += indent;
  out += '"';
  out += key;
  out += "\": ";
}

void appendEntry(std::string& out, const ManifestEntry& e) {
  const char* in = "      ";
  out += "    {\n";
  if (e.Kind != ChangeKind::File) {
    appendKey(out, in, "kind");
    appendString(out, ChangeKindName(e.Kind));
    out += ",\n";
  }
  if (!e.EnvName.empty()) {
    appendKey(out, in, "env_name");
    appendString(out, e.EnvName);
    out += ",\n";
  }
  appendKey(out, in, "path");
  appendString(out, e.Path);
  out += ",\n";
  appendKey(out, in, "label");
  appendString(out, e.Label);
  out += ",\n";
  appendKey(out, in, "existed");
  out += e.Existed ? "true" : "false";
  if (!e.Backup.empty()) {
    out += ",\n";
    appendKey(out, in, "backup");
    appendString(out, e.Backup);
  }
  if (!e.Sha256.empty()) {
    out += ",\n";
    appendKey(out, in, "sha256");
    appendString(out, e.Sha256);
  }
  out += "\n    }";
}

template <class T>
bool readMember(const nlohmann::json& obj, const char* key, T& out) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return false;
  } else {
    if (!it->is_string()) return false;
  }
  out = it->get<T>();
  return true;
}

core::Error badManifest(const std::string& why) {
  return core::Error("备份清单格式不对：" + why);
}

}  // namespace

std::string ManifestJSON(const Manifest& m) {
  std::string out = "{\n  \"created_at\": ";
  appendString(out, core::FormatRFC3339Local(m.CreatedAt));
  out += ",\n  \"app_version\": ";
  appendString(out, m.AppVersion);
  out += ",\n  \"restored\": ";
  out += m.Restored ? "true" : "false";
  out += ",\n  \"entries\": ";
  if (m.Entries.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (size_t i = 0; i < m.Entries.size(); ++i) {
      appendEntry(out, m.Entries[i]);
      out += i + 1 < m.Entries.size() ? ",\n" : "\n";
    }
    out += "  ]";
  }
  out += "\n}\n";
  return out;
}

core::Result<Manifest> ParseManifest(std::string_view text) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return core::Fail(badManifest("不是 JSON"));
  if (!doc.is_object()) return core::Fail(badManifest("顶层不是对象"));
  Manifest m;
  std::string created;
  if (!readMember(doc, "created_at", created) || !readMember(doc, "app_version", m.AppVersion) ||
      !readMember(doc, "restored", m.Restored)) {
    return core::Fail(badManifest("成员类型不对"));
  }
  // An unreadable time does not make the entries unusable: restoring then
  // orders this backup by its folder name.
  if (auto at = core::ParseRFC3339(created); at) m.CreatedAt = *at;
  auto entries = doc.find("entries");
  if (entries != doc.end() && !entries->is_null()) {
    if (!entries->is_array()) return core::Fail(badManifest("entries 不是列表"));
    for (const nlohmann::json& item : *entries) {
      if (!item.is_object()) return core::Fail(badManifest("条目不是对象"));
      ManifestEntry e;
      std::string kind;
      if (!readMember(item, "kind", kind) || !readMember(item, "env_name", e.EnvName) ||
          !readMember(item, "path", e.Path) || !readMember(item, "label", e.Label) ||
          !readMember(item, "existed", e.Existed) || !readMember(item, "backup", e.Backup) ||
          !readMember(item, "sha256", e.Sha256)) {
        return core::Fail(badManifest("条目成员类型不对"));
      }
      e.Kind = ParseChangeKind(kind);
      m.Entries.push_back(std::move(e));
    }
  }
  return m;
}

core::Status writeManifest(const std::string& dir, const Manifest& manifest) {
  return writeFileAtomic(platform::JoinPath({dir, "manifest.json"}), ManifestJSON(manifest));
}

void to_json(nlohmann::ordered_json& j, const ManifestEntry& e) {
  j = nlohmann::ordered_json::object();
  if (e.Kind != ChangeKind::File) j["kind"] = ChangeKindName(e.Kind);
  if (!e.EnvName.empty()) j["env_name"] = e.EnvName;
  j["path"] = e.Path;
  j["label"] = e.Label;
  j["existed"] = e.Existed;
  if (!e.Backup.empty()) j["backup"] = e.Backup;
  if (!e.Sha256.empty()) j["sha256"] = e.Sha256;
}

void to_json(nlohmann::ordered_json& j, const Manifest& m) {
  j = nlohmann::ordered_json::object();
  j["created_at"] = core::FormatRFC3339Local(m.CreatedAt);
  j["app_version"] = m.AppVersion;
  j["restored"] = m.Restored;
  j["entries"] = nlohmann::ordered_json::array();
  for (const ManifestEntry& e : m.Entries) j["entries"].push_back(e);
}

}  // namespace apply
