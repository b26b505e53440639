/*
 * Storage and editing for the JSON tree: a bump arena hands out memory, and objects and arrays
 * keep their items in runs inside it, moving to a larger run when one is full. A lookup turns the
 * wanted name into the writer's string form and compares it with the stored keys, so no key is
 * decoded on the way. parseObject turns a text into a tree with its indent unit, and childObject
 * walks or extends nested objects in such a tree.
 */
#include "merge/json_tree.hpp"

#include <algorithm>
#include <cstring>

#include "core/text.hpp"
#include "merge/json_render.hpp"
#include "merge/json_string.hpp"

namespace merge {

// ---- arena ----

void* jsonArena::allocate(size_t bytes, size_t align) {
  // The outer % turns a pad of `align` into 0 for an address that already fits: with align 8,
  // address 13 gives (8 - 5) % 8 = 3 and address 16 gives 8 % 8 = 0.
  size_t pad = (align - reinterpret_cast<uintptr_t>(cur_) % align) % align;
  if (cur_ == nullptr || pad + bytes > left_) {
    // Blocks double up to 8 MB; a request larger than that gets its own block.
    size_t size = std::max(nextBlock_, bytes + align);
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));  // not zeroed
    cur_ = blocks_.back().get();
    left_ = size;
    nextBlock_ = std::min<size_t>(nextBlock_ * 2, 8u << 20);
    // cur_ now points into another block, so the pad is computed again; the extra `align` in the
    // block size leaves room for it.
    pad = (align - reinterpret_cast<uintptr_t>(cur_) % align) % align;
  }
  char* p = cur_ + pad;
  cur_ = p + bytes;
  left_ -= pad + bytes;
  return p;
}

std::string_view jsonArena::copy(std::string_view s) {
  // An empty view may have no data to copy, and it needs no room in the arena.
  if (s.empty()) return {};
  char* p = allocArray<char>(s.size());
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

// ---- nodes, objects, arrays ----

jsonNode jsonNode::scalar(std::string_view raw) {
  return jsonNode(Kind::Scalar, raw.data(), static_cast<uint32_t>(raw.size()));
}

namespace {

// Room for at least `want` items: a fresh, larger array in the arena holding
// the old items. The old room is simply left behind.
template <class T>
void grow(jsonArena& arena, T*& items, uint32_t size, uint32_t& cap, uint32_t want) {
  if (want <= cap) return;
  // An empty list starts with room for 4; after that the room doubles, so a fifth item gives 8.
  uint32_t newCap = std::max<uint32_t>({4, cap * 2, want});
  T* fresh = arena.allocArray<T>(newCap);
  // The items are trivially copyable, so their bytes can be moved as they are; with size 0 the old
  // pointer may still be null.
  if (size > 0) std::memcpy(static_cast<void*>(fresh), items, size * sizeof(T));
  items = fresh;
  cap = newCap;
}

}  // namespace

std::vector<std::string> jsonObject::keys() const {
  std::vector<std::string> out;
  out.reserve(size_);
  for (const jsonMember& m : *this) out.push_back(unquoteJSON(m.key));
  return out;
}

const jsonMember* jsonObject::findForm(std::string_view form) const {
  for (uint32_t i = 0; i < size_; ++i) {
    if (items_[i].key == form) return &items_[i];
  }
  return nullptr;
}

jsonMember* jsonObject::find(std::string_view name) {
  // Names are kept in the string form, which is one-to-one with the decoded
  // text, so comparing forms compares names.
  return const_cast<jsonMember*>(findForm(marshalNoEscape(name)));
}

jsonNode* jsonObject::get(std::string_view name) {
  jsonMember* m = find(name);
  return m ? &m->val : nullptr;
}

const jsonNode* jsonObject::get(std::string_view name) const {
  const jsonMember* m = findForm(marshalNoEscape(name));
  return m ? &m->val : nullptr;
}

void jsonObject::set(std::string_view name, jsonNode value) {
  std::string form = marshalNoEscape(name);
  // The form is made once and serves both the search and the key of a new member.
  if (const jsonMember* m = findForm(form)) {
    const_cast<jsonMember*>(m)->val = value;
    return;
  }
  grow(*arena_, items_, size_, cap_, size_ + 1);
  // `form` is a local string, so the key must be a copy in the arena.
  items_[size_++] = jsonMember{arena_->copy(form), value};
}

void jsonObject::del(std::string_view name) {
  jsonMember* m = find(name);
  if (m == nullptr) return;
  // Source and target overlap, hence memmove; for the last member the length is 0. end() depends
  // on size_, so the size drops only afterwards.
  std::memmove(static_cast<void*>(m), m + 1, (end() - (m + 1)) * sizeof(jsonMember));
  --size_;
}

void jsonObject::sortByName() {
  // Names are decoded once up front. Sorting the stored forms would differ: the closing quote
  // (0x22) sorts after '!' (0x21), which would put "a!" before "a".
  std::vector<std::pair<std::string, jsonMember>> named;
  named.reserve(size_);
  for (const jsonMember& m : *this) named.emplace_back(unquoteJSON(m.key), m);
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (uint32_t i = 0; i < size_; ++i) items_[i] = named[i].second;
}

void jsonObject::adopt(jsonMember* items, uint32_t n) {
  items_ = items;
  // The capacity equals the count, so the next append moves to a fresh run and never writes past
  // the adopted one.
  size_ = cap_ = n;
}

void jsonArray::push_back(jsonNode v) {
  grow(*arena_, items_, size_, cap_, size_ + 1);
  items_[size_++] = v;
}

void jsonArray::adopt(jsonNode* items, uint32_t n) {
  items_ = items;
  size_ = cap_ = n;
}

jsonNode newObject(jsonArena& arena) {
  return jsonNode::object(new (arena.allocArray<jsonObject>(1)) jsonObject(&arena));
}

jsonNode newArray(jsonArena& arena) {
  return jsonNode::array(new (arena.allocArray<jsonArray>(1)) jsonArray(&arena));
}

jsonNode stringNode(jsonArena& arena, std::string_view s) {
  return jsonNode::scalar(arena.copy(marshalNoEscape(s)));
}

jsonNode boolNode(bool b) {
  // Both literals have static storage, so the node needs no arena.
  return jsonNode::scalar(b ? "true" : "false");
}

const core::Error& ErrJSONTopLevelNotObject() {
  static const core::Error e("JSON 顶层不是对象");
  return e;
}

core::Result<jsonObject*> childObject(jsonObject* obj, std::initializer_list<std::string_view> path) {
  std::string walked;
  for (std::string_view name : path) {
    if (!walked.empty()) walked += '.';
    walked += name;
    jsonNode* member = obj->get(name);
    if (member == nullptr) {
      obj->set(name, newObject(*obj->arena()));
      // set() may have moved the member list, so the new member is looked up again.
      member = obj->get(name);
    }
    // Once a member has been created, the rest of the path is missing too, so this error can only
    // come before the first change and leaves the tree as it was.
    if (member->obj() == nullptr) return core::Fail("settings.json 里的 " + walked + " 不是对象");
    obj = member->obj();
  }
  return obj;
}

core::Result<jsonFile> parseObject(std::string_view text, std::string_view name) {
  jsonFile file;
  // This check comes first because parseJSON reports an empty text as an error.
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
  file.doc = std::move(*doc);
  file.indent = detectIndent(text);
  return file;
}

}  // namespace merge
