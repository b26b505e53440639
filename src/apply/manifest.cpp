#include "apply/manifest.hpp"

#include <nlohmann/json.hpp>

#include "apply/apply_atomic.hpp"
#include "gen/json_string.hpp"
#include "platform/paths.hpp"

namespace apply {

namespace {

// The names of the stored members.
constexpr const char* kCreatedAt = "created_at";
constexpr const char* kAppVersion = "app_version";
constexpr const char* kRestored = "restored";
constexpr const char* kEntries = "entries";
constexpr const char* kKind = "kind";
constexpr const char* kEnvName = "env_name";
constexpr const char* kPath = "path";
constexpr const char* kLabel = "label";
constexpr const char* kExisted = "existed";
constexpr const char* kBackup = "backup";
constexpr const char* kSha256 = "sha256";
constexpr const char* kEnvType = "env_type";

// Hands `put` each member that the stored form of a record holds, by name and
// value, in the stored order: the one place that says which members are
// written and when. Both the stored text and the JSON form are built from it.
template <class Put>
void putMembers(const ManifestEntry& e, Put&& put) {
  if (e.Kind != ChangeKind::File) put(kKind, ChangeKindName(e.Kind));
  if (!e.EnvName.empty()) put(kEnvName, e.EnvName);
  put(kPath, e.Path);
  put(kLabel, e.Label);
  put(kExisted, e.Existed);
  if (!e.Backup.empty()) put(kBackup, e.Backup);
  if (!e.Sha256.empty()) put(kSha256, e.Sha256);
  if (!e.EnvType.empty()) put(kEnvType, e.EnvType);
}

template <class Put>
void putMembers(const Manifest& m, Put&& put) {
  put(kCreatedAt, core::FormatRFC3339Local(m.CreatedAt));
  put(kAppVersion, m.AppVersion);
  put(kRestored, m.Restored);
  put(kEntries, m.Entries);
}

// The stored text of a value, `depth` levels of two spaces deep. Strings get
// the HTML-safe escapes (<, >, & as \u escapes), the same form the generated
// client files use.
void appendValue(std::string& out, std::string_view s, int /*depth*/) {
  out += gen::jsonString(s);
}

void appendValue(std::string& out, bool b, int /*depth*/) {
  out += b ? "true" : "false";
}

void appendValue(std::string& out, const std::vector<ManifestEntry>& entries, int depth);

template <class Record>
void appendObject(std::string& out, const Record& record, int depth) {
  const std::string indent(static_cast<size_t>(2 * (depth + 1)), ' ');
  out += "{\n";
  bool first = true;
  putMembers(record, [&](const char* key, const auto& value) {
    if (!first) out += ",\n";
    first = false;
    out += indent;
    out += '"';
    out += key;
    out += "\": ";
    appendValue(out, value, depth + 1);
  });
  out += '\n';
  out.append(static_cast<size_t>(2 * depth), ' ');
  out += '}';
}

void appendValue(std::string& out, const std::vector<ManifestEntry>& entries, int depth) {
  if (entries.empty()) {
    out += "[]";
    return;
  }
  const std::string indent(static_cast<size_t>(2 * (depth + 1)), ' ');
  out += "[\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += indent;
    appendObject(out, entries[i], depth + 1);
    out += i + 1 < entries.size() ? ",\n" : "\n";
  }
  out.append(static_cast<size_t>(2 * depth), ' ');
  out += ']';
}

template <class Record>
void toOrderedJson(nlohmann::ordered_json& j, const Record& record) {
  j = nlohmann::ordered_json::object();
  putMembers(record, [&](const char* key, const auto& value) { j[key] = value; });
}

// Returns false only for a value of the wrong type. A missing or null member counts as success and
// leaves `out` at its default, which is how manifests lacking newer keys still load. Every T other
// than bool is read as a string.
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
  std::string out;
  appendObject(out, m, 0);
  out += '\n';
  return out;
}

core::Result<Manifest> ParseManifest(std::string_view text) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return core::Fail(badManifest("不是 JSON"));
  if (!doc.is_object()) return core::Fail(badManifest("顶层不是对象"));
  Manifest m;
  std::string created;
  if (!readMember(doc, kCreatedAt, created) || !readMember(doc, kAppVersion, m.AppVersion) ||
      !readMember(doc, kRestored, m.Restored)) {
    return core::Fail(badManifest("成员类型不对"));
  }
  // An unreadable time does not make the entries unusable: restoring then
  // orders this backup by its folder name.
  if (auto at = core::ParseRFC3339(created); at) m.CreatedAt = *at;
  auto entries = doc.find(kEntries);
  if (entries != doc.end() && !entries->is_null()) {
    if (!entries->is_array()) return core::Fail(badManifest(std::string(kEntries) + " 不是列表"));
    for (const nlohmann::json& item : *entries) {
      if (!item.is_object()) return core::Fail(badManifest("条目不是对象"));
      ManifestEntry e;
      std::string kind;
      if (!readMember(item, kKind, kind) || !readMember(item, kEnvName, e.EnvName) ||
          !readMember(item, kPath, e.Path) || !readMember(item, kLabel, e.Label) ||
          !readMember(item, kExisted, e.Existed) || !readMember(item, kBackup, e.Backup) ||
          !readMember(item, kSha256, e.Sha256) || !readMember(item, kEnvType, e.EnvType)) {
        return core::Fail(badManifest("条目成员类型不对"));
      }
      e.Kind = ParseChangeKind(kind);
      m.Entries.push_back(std::move(e));
    }
  }
  return m;
}

core::Status writeManifest(const platform::FileWrites& fs, const std::string& dir, const Manifest& manifest) {
  return writeFileAtomic(fs, platform::JoinPath({dir, "manifest.json"}), ManifestJSON(manifest));
}

void to_json(nlohmann::ordered_json& j, const ManifestEntry& entry) {
  toOrderedJson(j, entry);
}

void to_json(nlohmann::ordered_json& j, const Manifest& manifest) {
  toOrderedJson(j, manifest);
}

}  // namespace apply
