/*
 * Turns the service's JSON answers into plain records and reports the first mismatch as an error.
 * A body goes through parseJSON, then a Reader is laid over the top-level object and its typed
 * calls fill the record member by member. Once the Reader has recorded an error, its later calls
 * do nothing, so a decoder makes all its calls in a row and checks Err once at the end. Nested
 * objects get a Reader of their own, whose error is handed up to the parent.
 */
#include "api/records.hpp"

#include <nlohmann/json.hpp>

#include "core/text.hpp"

namespace api {

using nlohmann::json;

void to_json(json& j, const Line& line) {
  j = json{{"key", line.Key}, {"name", line.Name}, {"base_url", line.BaseURL}};
}

// An absent member gives an empty string, but value() throws if the member has another type, null
// included, or if j is not an object. Unlike the Reader, this path reports by exception.
void from_json(const json& j, Line& line) {
  line.Key = j.value("key", "");
  line.Name = j.value("name", "");
  line.BaseURL = j.value("base_url", "");
}

namespace {

// A strict reader of one JSON object into a record: members of the wrong type
// fail with a text naming the member, null and absent members leave the field
// as it was, unknown members are ignored.
class Reader {
 public:
  // Only a reference to obj is kept, so the JSON document must outlive the Reader. The path serves
  // the error texts alone.
  Reader(const json& obj, std::string path) : obj_(obj), path_(std::move(path)) {}

  const std::optional<core::Error>& Err() const { return err_; }

  void Text(const char* name, std::string& out) {
    if (const json* v = get(name, "string", &json::is_string)) out = v->get<std::string>();
  }
  void Number(const char* name, double& out) {
    if (const json* v = get(name, "number", &json::is_number)) out = v->get<double>();
  }
  // The optional is assigned only when a number was found; otherwise it stays empty instead of
  // turning into 0.
  void Number(const char* name, std::optional<double>& out) {
    if (const json* v = get(name, "number", &json::is_number)) out = v->get<double>();
  }
  void Bool(const char* name, bool& out) {
    if (const json* v = get(name, "boolean", &json::is_boolean)) out = v->get<bool>();
  }
  void Bool(const char* name, std::optional<bool>& out) {
    if (const json* v = get(name, "boolean", &json::is_boolean)) out = v->get<bool>();
  }
  // Null elements become empty strings rather than being dropped, so positions are kept:
  // ["claude_code", null] gives {"claude_code", ""}. After a wrong element, out holds the items
  // before it; the decoders then return the error instead of the record.
  void Texts(const char* name, std::vector<std::string>& out) {
    const json* v = get(name, "array", &json::is_array);
    if (v == nullptr) return;
    // Cleared only once the member is known to be an array, so an absent member keeps the old
    // content.
    out.clear();
    for (const json& item : *v) {
      if (item.is_null()) {
        out.emplace_back();
      } else if (item.is_string()) {
        out.push_back(item.get<std::string>());
      } else {
        fail(core::Sprintf("%s.%s 的元素应为 string，实为 %s", path_.c_str(), name, item.type_name()));
        return;
      }
    }
  }
  /// Each element of array member `name` (objects; null elements give a
  /// default record) read by `fn`.
  template <class T, class Fn>
  void Objects(const char* name, std::vector<T>& out, Fn fn) {
    const json* v = get(name, "array", &json::is_array);
    if (v == nullptr) return;
    out.clear();
    for (const json& item : *v) {
      T rec{};
      if (!item.is_null()) {
        if (!item.is_object()) {
          fail(core::Sprintf("%s.%s 的元素应为 object，实为 %s", path_.c_str(), name, item.type_name()));
          return;
        }
        // The path names the array but not the index: a number as the id of whichever model is
        // reported as "models.data[].id".
        Reader sub(item, path_ + "." + name + "[]");
        fn(sub, rec);
        if (sub.err_) {
          // Cannot overwrite an earlier error, because get() would have returned null had there
          // been one.
          err_ = sub.err_;
          return;
        }
      }
      out.push_back(std::move(rec));
    }
  }
  template <class T, class Fn>
  void Object(const char* name, std::optional<T>& out, Fn fn) {
    const json* v = get(name, "object", &json::is_object);
    if (v == nullptr) return;
    // Works on a copy that is stored only after a read without errors, so a failure leaves out
    // untouched. An empty object {} still gives a present record with default values.
    T rec = out.value_or(T{});
    Reader sub(*v, path_ + "." + name);
    fn(sub, rec);
    if (sub.err_) {
      err_ = sub.err_;
      return;
    }
    out = std::move(rec);
  }

 private:
  // Every typed read passes through here. Null comes back when an error is already recorded, when
  // the member is absent or null, or when its type is wrong; only the last case records an error.
  // The type test is passed as a member pointer, so one function serves all types.
  const json* get(const char* name, const char* want, bool (json::*is)() const noexcept) {
    if (err_) return nullptr;
    auto it = obj_.find(name);
    if (it == obj_.end() || it->is_null()) return nullptr;
    if (!((*it).*is)()) {
      fail(core::Sprintf("%s.%s 应为 %s，实为 %s", path_.c_str(), name, want, it->type_name()));
      return nullptr;
    }
    return &*it;
  }
  void fail(std::string message) {
    if (!err_) err_ = core::Error(std::move(message));
  }

  const json& obj_;
  std::string path_;
  std::optional<core::Error> err_;
};

// Parses `body` as one JSON value; the parser's own text on failure.
core::Result<json> parseJSON(std::string_view body) {
  try {
    // An empty body and text after the value make parse throw as well.
    return json::parse(body.begin(), body.end());
  } catch (const json::exception& e) {
    return core::Fail(e.what());
  }
}

void readAccessLine(Reader& r, AccessLine& a) {
  r.Text("key", a.Key);
  r.Text("name", a.Name);
  r.Text("base_url", a.BaseURL);
  r.Number("token_markup", a.TokenMarkup);
  r.Number("per_request_markup", a.PerRequestMarkup);
}

void readClientSupport(Reader& r, ClientSupport& c) {
  r.Bool("restricted", c.Restricted);
  r.Texts("allowed_clients", c.AllowedClients);
  r.Bool("has_custom_allowed_clients", c.HasCustomAllowedClients);
  r.Texts("blocked_clients", c.BlockedClients);
  r.Bool("claude_code_only", c.ClaudeCodeOnly);
  r.Bool("claude_code_fallback", c.ClaudeCodeFallback);
}

void readQuota(Reader& r, Quota& q) {
  r.Number("limit", q.Limit);
  r.Number("used", q.Used);
  r.Number("remaining", q.Remaining);
}

core::Error notAnObject(const json& doc) {
  return core::Error(core::Sprintf("顶层应为 object，实为 %s", doc.type_name()));
}

}  // namespace

core::Result<Usage> DecodeUsage(std::string_view body) {
  auto doc = parseJSON(body);
  if (!doc) return core::Fail(doc.error());
  Usage u;
  // A body that is just null gives the default record, in line with null members.
  if (doc->is_null()) return u;
  if (!doc->is_object()) return core::Fail(notAnObject(*doc));
  Reader r(*doc, "usage");
  r.Text("mode", u.Mode);
  // Member lookup is case-sensitive and the answer mixes two spellings, "isValid" and "planName"
  // beside "expires_at", so the names must stay exactly as they are.
  r.Bool("isValid", u.IsValid);
  r.Text("status", u.Status);
  r.Text("planName", u.PlanName);
  r.Number("remaining", u.Remaining);
  r.Number("balance", u.Balance);
  r.Text("unit", u.Unit);
  r.Object("quota", u.Quota, readQuota);
  r.Text("expires_at", u.ExpiresAt);
  r.Objects("access_lines", u.AccessLines, readAccessLine);
  r.Text("platform", u.Platform);
  r.Object("client_support", u.ClientSupport, readClientSupport);
  // Has to come after the last read, since until then u may be only partly filled.
  if (r.Err()) return core::Fail(*r.Err());
  return u;
}

core::Result<std::vector<std::string>> DecodeModelIDs(std::string_view body) {
  auto doc = parseJSON(body);
  if (!doc) return core::Fail(doc.error());
  std::vector<std::string> ids;
  if (doc->is_null()) return ids;
  if (!doc->is_object()) return core::Fail(notAnObject(*doc));
  struct Entry {
    std::string id;
  };
  std::vector<Entry> entries;
  Reader r(*doc, "models");
  r.Objects("data", entries, [](Reader& sub, Entry& e) { sub.Text("id", e.id); });
  if (r.Err()) return core::Fail(*r.Err());
  // A null element or one without an id arrives here as an empty string and is dropped with the
  // blank ones.
  for (const Entry& e : entries) {
    std::string_view id = core::TrimSpace(e.id);
    if (!id.empty()) ids.emplace_back(id);
  }
  return ids;
}

}  // namespace api
