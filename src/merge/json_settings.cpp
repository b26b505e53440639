#include "merge/json_settings.hpp"

namespace merge {

core::Result<jsonFile> openSettings(std::string_view text, std::string_view fileName) {
  auto file = parseObject(text, fileName);
  // These merges report a top level that is not an object without the file name.
  if (!file && file.error().Is(ErrJSONTopLevelNotObject())) return core::Fail(ErrJSONTopLevelNotObject());
  return file;
}

jsonObject* objectMember(jsonObject* obj, std::string_view name, bool& replaced) {
  replaced = false;
  if (const jsonNode* member = obj->get(name)) {
    if (jsonObject* o = member->obj()) return o;
    replaced = true;
  }
  jsonNode fresh = newObject(*obj->arena());
  obj->set(name, fresh);
  return fresh.obj();
}

}  // namespace merge
