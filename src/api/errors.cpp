#include "api/errors.hpp"

#include <nlohmann/json.hpp>

#include "api/key_text.hpp"
#include "core/text.hpp"
#include "core/utf.hpp"

namespace api {

using nlohmann::json;

std::string Error::Text() const {
  if (!Code.empty()) return core::Sprintf("HTTP %d %s: %s", Status, Code.c_str(), Message.c_str());
  return core::Sprintf("HTTP %d: %s", Status, Message.c_str());
}

bool NetError::Timeout() const {
  return Err.HasKind(core::ErrorKind::Timeout) || Err.HasKind(core::ErrorKind::DeadlineExceeded);
}

core::Error MakeError(const Error& e) {
  return core::Error::WithDetail(e.Text(), e);
}

core::Error MakeNetError(const core::Error& cause) {
  return core::Error::WrapWithDetail("", cause, NetError{cause});
}

bool IsTimeout(const core::Error& err) {
  return err.HasKind(core::ErrorKind::Timeout) || err.HasKind(core::ErrorKind::DeadlineExceeded);
}

namespace {

constexpr size_t kRawMessageBytes = 200;
// How much of a body that is not JSON is masked before it is cut: far more
// than any form of a key that begins within the part shown.
constexpr size_t kMaskedBytes = 1 << 20;

// Cuts `s` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cutUtf8(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t end = limit;
  // Step back over continuation bytes to the start of the character that
  // straddles the limit, unless it ends exactly at the limit.
  size_t start = end;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
  if (start != end) end = start;
  return s.substr(0, end);
}

const json* member(const json& obj, const char* name) {
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}

// A member that must be a string when present; JSON null counts as absent.
bool stringMember(const json& obj, const char* name, std::string& out) {
  const json* v = member(obj, name);
  if (v == nullptr || v->is_null()) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

void nonEmptyString(const json& obj, const char* name, std::string& out) {
  const json* v = member(obj, name);
  if (v != nullptr && v->is_string() && !v->get_ref<const std::string&>().empty()) {
    out = v->get<std::string>();
  }
}

// Steps 2 to 5: the JSON shapes. False when the body is not one of them.
bool readJSONError(std::string_view body, Error& e) {
  json doc = json::parse(body.begin(), body.end(), nullptr, false);
  if (doc.is_discarded()) return false;
  if (doc.is_null()) return true;  // decodes, and says nothing
  if (!doc.is_object()) return false;
  std::string message, type;
  if (!stringMember(doc, "message", message) || !stringMember(doc, "type", type)) return false;
  e.Message = message;
  e.Type = type;
  if (const json* code = member(doc, "code"); code != nullptr && code->is_string()) {
    e.Code = code->get<std::string>();
  }
  if (const json* inner = member(doc, "error")) {
    if (inner->is_object()) {
      nonEmptyString(*inner, "message", e.Message);
      nonEmptyString(*inner, "type", e.Type);
      nonEmptyString(*inner, "code", e.Code);
    } else if (inner->is_string() && e.Message.empty()) {
      e.Message = inner->get<std::string>();
    }
  }
  return true;
}

}  // namespace

Error parseError(int status, std::string_view body, std::string_view key) {
  Error e;
  e.Status = status;
  readJSONError(body, e);
  // A service's own texts may quote the request, key included.
  e.Code = Scrub(e.Code, key);
  e.Type = Scrub(e.Type, key);
  if (!e.Message.empty()) {
    e.Message = Scrub(e.Message, key);
    return e;
  }
  // The body's own text, the key masked before it is cut: a key that
  // straddles the cut would otherwise be shown up to its last bytes. Pages
  // in other encodings (a proxy's GBK error page) are made valid UTF-8 so
  // the message can be shown and encoded.
  std::string_view text = core::TrimSpace(body);
  const std::string_view head = text.substr(0, kMaskedBytes);
  const std::string masked = Scrub(head, key);
  if (head.size() < text.size() || masked.size() > kRawMessageBytes) {
    e.Message = core::ToValidUtf8(cutUtf8(masked, kRawMessageBytes)) + "…";
  } else {
    e.Message = core::ToValidUtf8(masked);
  }
  return e;
}

}  // namespace api
