/*
 * Holds the storage and editing side of the JSON tree, and the opening of files that must contain
 * an object. Nodes, member lists and copied strings come from a JsonArena, which only moves
 * forward through its blocks, so editing leaves old room unused until the arena goes. Lookups turn
 * the wanted name into its string form and scan the members in order. parseObject ties this to the
 * reader and the indent detection; childObject builds nested objects out of get() and set().
 */
#include "merge/json_tree.hpp"

#include <algorithm>
#include <cstring>

#include "core/text.hpp"
#include "merge/json_render.hpp"
#include "merge/json_string.hpp"

namespace merge {

// ---- arena ----

void* JsonArena::allocate(size_t bytes, size_t align) {
  // The bytes needed to reach the next multiple of `align`: an address ending in 5 with align 8
  // gives 3, an aligned one gives 0.
  size_t pad = (align - reinterpret_cast<uintptr_t>(cur_) % align) % align;
  if (cur_ == nullptr || pad + bytes > left_) {
    // Blocks double up to 8 MB; a request larger than that gets its own block.
    size_t size = std::max(nextBlock_, bytes + align);
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));  // not zeroed
    cur_ = blocks_.back().get();
    left_ = size;
    nextBlock_ = std::min<size_t>(nextBlock_ * 2, 8u << 20);
    pad = (align - reinterpret_cast<uintptr_t>(cur_) % align) % align;
  }
  char* p = cur_ + pad;
  cur_ = p + bytes;
  left_ -= pad + bytes;
  return p;
}

std::string_view JsonArena::copy(std::string_view s) {
  if (s.empty()) return {};
  char* p = allocArray<char>(s.size());
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

// ---- nodes, objects, arrays ----

JsonNode JsonNode::scalar(std::string_view raw) {
  return JsonNode(Kind::Scalar, raw.data(), static_cast<uint32_t>(raw.size()));
}

namespace {

// Room for at least `want` items: a fresh, larger array in the arena holding
// the old items. The old room is simply left behind.
template <class T>
void grow(JsonArena& arena, T*& items, uint32_t size, uint32_t& cap, uint32_t want) {
  if (want <= cap) return;
  // Doubling keeps repeated appends cheap: starting empty, the capacity goes 4, 8, 16. A list
  // adopted with 3 items goes to 6.
  uint32_t newCap = std::max<uint32_t>({4, cap * 2, want});
  T* fresh = arena.allocArray<T>(newCap);
  if (size > 0) std::memcpy(static_cast<void*>(fresh), items, size * sizeof(T));
  items = fresh;
  cap = newCap;
}

}  // namespace

std::vector<std::string> JsonObject::keys() const {
  std::vector<std::string> out;
  out.reserve(size_);
  for (const JsonMember& m : *this) out.push_back(unquoteJSON(m.key));
  return out;
}

const JsonMember* JsonObject::findForm(std::string_view form) const {
  for (uint32_t i = 0; i < size_; ++i) {
    if (items_[i].key == form) return &items_[i];
  }
  return nullptr;
}

JsonMember* JsonObject::find(std::string_view name) {
  // Names are kept in the string form, which is one-to-one with the decoded
  // text, so comparing forms compares names.
  return const_cast<JsonMember*>(findForm(jsonLiteral(name)));
}

JsonNode* JsonObject::get(std::string_view name) {
  JsonMember* m = find(name);
  return m ? &m->val : nullptr;
}

const JsonNode* JsonObject::get(std::string_view name) const {
  const JsonMember* m = findForm(jsonLiteral(name));
  return m ? &m->val : nullptr;
}

void JsonObject::set(std::string_view name, JsonNode value) {
  std::string form = jsonLiteral(name);
  if (const JsonMember* m = findForm(form)) {
    // Only the value changes; the key and the place stay. For an object or array this stores the
    // handle, so later edits through the caller's handle show up here too.
    const_cast<JsonMember*>(m)->val = value;
    return;
  }
  grow(*arena_, items_, size_, cap_, size_ + 1);
  // `form` is a local string, so the key must be copied into the arena to outlive this call.
  items_[size_++] = JsonMember{arena_->copy(form), value};
}

void JsonObject::del(std::string_view name) {
  JsonMember* m = find(name);
  if (m == nullptr) return;
  // The ranges overlap, hence memmove. Deleting the first of three members shifts two; deleting
  // the last shifts none.
  std::memmove(static_cast<void*>(m), m + 1, (end() - (m + 1)) * sizeof(JsonMember));
  --size_;
}

void JsonObject::sortByName() {
  std::vector<std::pair<std::string, JsonMember>> named;
  named.reserve(size_);
  // Names are decoded once up front, and the order needs the decoded text: a line feed (0x0A)
  // sorts before `A`, but its form starts with a backslash (0x5C) and would sort after it.
  for (const JsonMember& m : *this) named.emplace_back(unquoteJSON(m.key), m);
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (uint32_t i = 0; i < size_; ++i) items_[i] = named[i].second;
}

void JsonObject::adopt(JsonMember* items, uint32_t n) {
  items_ = items;
  // With the capacity equal to the size, the next append moves to a fresh array instead of writing
  // past the adopted one.
  size_ = cap_ = n;
}

void JsonArray::push_back(JsonNode v) {
  grow(*arena_, items_, size_, cap_, size_ + 1);
  items_[size_++] = v;
}

void JsonArray::adopt(JsonNode* items, uint32_t n) {
  items_ = items;
  size_ = cap_ = n;
}

JsonNode newObject(JsonArena& arena) {
  // The object's destructor is never run, so JsonObject must own nothing outside the arena.
  return JsonNode::object(new (arena.allocArray<JsonObject>(1)) JsonObject(&arena));
}

JsonNode newArray(JsonArena& arena) {
  return JsonNode::array(new (arena.allocArray<JsonArray>(1)) JsonArray(&arena));
}

JsonNode stringNode(JsonArena& arena, std::string_view s) {
  return JsonNode::scalar(arena.copy(jsonLiteral(s)));
}

JsonNode boolNode(bool b) {
  return JsonNode::scalar(b ? "true" : "false");
}

const core::Error& ErrJSONTopLevelNotObject() {
  static const core::Error e("JSON 顶层不是对象");
  return e;
}

core::Result<JsonObject*> childObject(JsonObject* obj, std::initializer_list<std::string_view> path) {
  std::string walked;
  for (std::string_view name : path) {
    if (!walked.empty()) walked += '.';
    walked += name;
    JsonNode* member = obj->get(name);
    if (member == nullptr) {
      obj->set(name, newObject(*obj->arena()));
      // Looked up again because set() may have moved the member list.
      member = obj->get(name);
    }
    // This can only be reached for a member that was there before: below a newly created object
    // everything is missing and gets created. A failed walk therefore leaves the tree unchanged.
    if (member->obj() == nullptr) return core::Fail("settings.json 里的 " + walked + " 不是对象");
    obj = member->obj();
  }
  return obj;
}

core::Result<JsonFile> parseObject(std::string_view text, std::string_view name) {
  JsonFile file;
  // Blank text has to be caught before parseJSON, which refuses it as incomplete.
  if (core::TrimSpace(text).empty()) {
    file.doc.root = newObject(file.doc.arena());
    file.indent = "  ";
    file.blank = true;
    return file;
  }
  auto doc = parseJSON(text);
  if (!doc)
    return core::Fail(core::Error::Wrap("原 " + std::string(name) + " 不是合法的 JSON：", doc.error()));
  if (doc->root.obj() == nullptr) {
    return core::Fail(core::Error::Wrap("原 " + std::string(name) + "：", ErrJSONTopLevelNotObject()));
  }
  // Moving the document hands over its arena without moving the nodes, so `root` stays valid.
  file.doc = std::move(*doc);
  file.indent = detectIndent(text);
  return file;
}

}  // namespace merge
