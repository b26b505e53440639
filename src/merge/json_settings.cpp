#include "merge/json_settings.hpp"

namespace merge {

core::Result<JsonFile> openSettings(std::string_view text, std::string_view fileName) {
  auto file = parseObject(text, fileName);
  // These merges report a top level that is not an object without the file name.
  if (!file && file.error().Is(ErrJSONTopLevelNotObject())) return core::Fail(ErrJSONTopLevelNotObject());
  return file;
}

JsonObject* objectMember(JsonObject* obj, std::string_view name, bool& replaced) {
  replaced = false;
  if (const JsonNode* member = obj->get(name)) {
    if (JsonObject* o = member->obj()) return o;
    replaced = true;
  }
  JsonNode fresh = newObject(*obj->arena());
  obj->set(name, fresh);
  return fresh.obj();
}

}  // namespace merge
